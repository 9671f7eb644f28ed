// Program start: the screen size, the banner, the game object and its frame loop, and a
// shutdown that always closes an open session. Only this file knows whether the desktop
// loop or the browser drives the frames.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

#include "game.hpp"
#include "platform_utils.hpp"

#ifdef __EMSCRIPTEN__
#include "web_entry.hpp"
#else
#include "desktop_endings.hpp"
#endif

#ifndef __EMSCRIPTEN__
namespace byeorisom {
namespace {

// The desktop entry: 0 after a normal close (the window's close button, SIGTERM, SIGINT or
// SIGHUP); after an error, or a lost display, the shutdown still runs, one line says what
// failed, and the status is 1.
int run_desktop() {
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
        game = std::make_unique<Game>();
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

int main(int /*argc*/, char** /*argv*/) {
    SDL_SetMainReady();
#ifdef __EMSCRIPTEN__
    return byeorisom::run_web();
#else
    return byeorisom::run_desktop();
#endif
}
