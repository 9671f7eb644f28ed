// The game's resident memory: one whole game (every level, every question answered by a
// click, every toast frame drawn) played in this process, then the kernel's own figures
// for it read from /proc/self/status and printed as one JSON object. The video driver is
// the caller's choice (SDL_VIDEODRIVER=dummy, or a display).
#include <stdlib.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "bench_game.hpp"

namespace byeorisom::bench {
namespace {

// A "Name:   1234 kB" line of /proc/self/status in kB, or -1 when it is not there.
long long status_kb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoll(line.substr(name.size() + 1));
        }
    }
    return -1;
}

int run() {
    long long rss_at_menu_kb = 0;
    long long rss_after_game_kb = 0;
    long long peak_kb = 0;
    long long anonymous_kb = 0;
    long long file_kb = 0;
    std::string video_driver;
    {
        BenchGame bench;
        bench.game().frame();
        if (const char* name = SDL_GetCurrentVideoDriver()) {
            video_driver = name;
        }
        rss_at_menu_kb = status_kb("VmRSS");
        bench.play_levels(TOTAL_LEVELS, /*draw_every_frame=*/true);
        if (bench.game().state != GameState::game_complete) {
            std::cerr << "the game did not reach its final summary\n";
            return 1;
        }
        // A few frames of the final summary, as a player would see before closing.
        for (int i = 0; i < FPS; ++i) {
            bench.game().frame();
        }
        rss_after_game_kb = status_kb("VmRSS");
        peak_kb = status_kb("VmHWM");
        // Mapped font files count as resident while read; the system may drop them.
        anonymous_kb = status_kb("RssAnon");
        file_kb = status_kb("RssFile");
    }
    std::cout << "{\"video_driver\": \"" << video_driver
              << "\", \"rss_at_menu_kb\": " << rss_at_menu_kb
              << ", \"rss_after_game_kb\": " << rss_after_game_kb
              << ", \"peak_rss_kb\": " << peak_kb << ", \"rss_anon_kb\": " << anonymous_kb
              << ", \"rss_file_kb\": " << file_kb << "}\n";
    return 0;
}

}  // namespace
}  // namespace byeorisom::bench

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
        return byeorisom::bench::run();
    } catch (const std::exception& error) {
        std::cerr << "memory_bench: " << error.what() << '\n';
        return 1;
    }
}
