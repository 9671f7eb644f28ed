// Program start: the screen size, the banner, the game object and its frame loop, and a
// shutdown that always closes an open session. Only this file knows whether the desktop
// loop or the browser drives the frames.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game.hpp"
#include "medicine_sources.hpp"
#include "platform_utils.hpp"

#ifdef __EMSCRIPTEN__
#include "web_entry.hpp"
#else
#include "desktop_endings.hpp"
#endif

#ifndef __EMSCRIPTEN__
namespace byeorisom {
namespace {

// The file name as one printable line: a control character in it could not break the
// message into two.
std::string printable(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return result;
}

// The player's own medicines from `--medicines FILE` (other arguments are left alone, as
// before there were any), or the one line saying why the file cannot be played.
struct StartList {
    std::vector<PersonalMedicine> medicines;
    std::string problem;
    // `--slow-feedback`: 천천히 보기, the answer's toast stays until the player moves on.
    bool slow_feedback = false;
};

StartList read_arguments(int argc, char** argv) {
    StartList start;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--slow-feedback") {
            start.slow_feedback = true;
            continue;
        }
        if (std::string_view(argv[i]) != "--medicines") {
            continue;
        }
        if (i + 1 >= argc) {
            start.problem = "벼리솜: --medicines 뒤에 약 목록 파일의 이름을 적어 주세요.";
            return start;
        }
        const std::string path = argv[++i];
        MedicineFile file = read_medicine_file(path);
        if (!file.problem.empty()) {
            start.problem = "벼리솜 약 목록 파일 " + printable(path) + ", " + file.problem;
            return start;
        }
        start.medicines = std::move(file.list);
    }
    return start;
}

// The desktop entry: 0 after a normal close (the window's close button, SIGTERM, SIGINT or
// SIGHUP); after an error, or a lost display, the shutdown still runs, one line says what
// failed, and the status is 1.
int run_desktop(std::vector<PersonalMedicine> medicines, bool slow_feedback) {
    hold_hangups();
    // Declared before the media layer: a lost display, noticed while the media layer shuts
    // down, still finds it.
    std::unique_ptr<Game> game;
    const MediaLayer media;
    // A file-size limit must not kill the game in the middle of a record: the write then
    // fails instead, the part written is undone and the record goes to the fallback folder.
    ::signal(SIGXFSZ, SIG_IGN);
    display_metrics(&read_display_size);
    print_banner(std::cout);
    std::string failure;
    try {
        EngineServices services;
        services.medicines = std::move(medicines);
        game = std::make_unique<Game>(std::move(services));
        game->slow_feedback = slow_feedback;
        quit_on_hangup();
        end_on_display_loss(game);
        game->run();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (game) {
        game->_finish_session("stopped");
    }
    game.reset();
    if (!failure.empty()) {
        std::cerr << "벼리솜을 계속할 수 없습니다: " << failure << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace byeorisom
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    SDL_SetMainReady();
#ifdef __EMSCRIPTEN__
    return byeorisom::run_web();
#else
    // A list file that cannot be played stops the program before anything else starts:
    // the caregiver must hear of it, not find the built-in medicines played instead.
    byeorisom::StartList start = byeorisom::read_arguments(argc, argv);
    if (!start.problem.empty()) {
        std::cerr << start.problem << std::endl;
        return 2;
    }
    return byeorisom::run_desktop(std::move(start.medicines), start.slow_feedback);
#endif
}
