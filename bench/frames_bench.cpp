// What one frame costs on each screen of the game at the start-up size, beside a frame that
// only clears and presents (the floor every figure is compared with), and what building the
// game object and its first frame cost. SDL's dummy video driver unless SDL_VIDEODRIVER
// names another.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <exception>
#include <string>

#include "bench_game.hpp"

namespace byeorisom::bench {
namespace {

constexpr int LAST_LEVEL_INDEX = TOTAL_LEVELS - 1;

enum class Screen {
    floor,
    menu,
    study_first_level,
    study_last_level,
    question_first_level,
    question_last_level,
    question_with_toast,
    level_summary,
    final_summary,
    guide,
};

// Drives the game from its menu into `screen`, by the player's own keys and clicks.
void reach(BenchGame& bench, Screen screen) {
    switch (screen) {
        case Screen::floor:
        case Screen::menu:
            break;
        case Screen::study_first_level:
            bench.start_game();
            break;
        case Screen::study_last_level:
            bench.play_levels(LAST_LEVEL_INDEX);
            break;
        case Screen::question_first_level:
            bench.start_game();
            bench.leave_study();
            break;
        case Screen::question_last_level:
            bench.play_levels(LAST_LEVEL_INDEX);
            bench.leave_study();
            break;
        case Screen::question_with_toast:
            bench.start_game();
            bench.leave_study();
            bench.answer_correctly();
            break;
        case Screen::level_summary:
            bench.start_game();
            bench.finish_level(/*draw_every_frame=*/false);
            break;
        case Screen::final_summary:
            bench.play_levels(TOTAL_LEVELS);
            break;
        case Screen::guide:
            bench.press(SDLK_i);
            break;
    }
}

bool still_on(BenchGame& bench, Screen screen) {
    const Game& game = bench.game();
    switch (screen) {
        case Screen::floor:
        case Screen::menu:
            return game.state == GameState::menu;
        case Screen::study_first_level:
        case Screen::study_last_level:
            return game.state == GameState::playing && game.level_study_active();
        case Screen::question_first_level:
        case Screen::question_last_level:
            return bench.answering();
        case Screen::question_with_toast:
            return game.state == GameState::feedback && game.feedback_timer > 0;
        case Screen::level_summary:
            return game.state == GameState::level_complete;
        case Screen::final_summary:
            return game.state == GameState::game_complete;
        case Screen::guide:
            return game.state == GameState::license;
    }
    return false;
}

// The timed frames alone, kept out of line so that a profiler can collect only them
// (valgrind --toggle-collect='*timed_frames*').
[[gnu::noinline]] void timed_frames(benchmark::State& state, Game& game, Screen screen) {
    if (screen == Screen::floor) {
        for (auto _ : state) {
            fill_frame(SDL_GetWindowSurface(game.window()), COLORS.BACKGROUND);
            SDL_UpdateWindowSurface(game.window());
        }
        return;
    }
    // The game leaves out a frame that would show what the window already shows; the
    // window's word that its picture was lost (as when uncovered) makes each timed frame
    // one that is drawn and presented whole.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = SDL_GetWindowID(game.window());
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    for (auto _ : state) {
        // The toast would run out and move on; its timer is kept where it started.
        if (screen == Screen::question_with_toast) {
            game.feedback_timer = FEEDBACK_FRAMES;
        }
        SDL_PushEvent(&exposed);
        benchmark::DoNotOptimize(game.frame());
    }
}

// Times whole frames (events, update, draw, present), each told that the window needs
// drawing and nothing else waiting in the queue.
void frame_cost(benchmark::State& state, Screen screen) {
    try {
        BenchGame bench;
        reach(bench, screen);
        timed_frames(state, bench.game(), screen);
        if (!still_on(bench, screen)) {
            state.SkipWithError("the game left the screen being timed");
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Building the game object (window, fonts, session logger) and its first presented frame,
// with the media layer started and stopped around each; the process itself is already up.
void construct_and_first_frame(benchmark::State& state) {
    for (auto _ : state) {
        try {
            BenchGame bench;
            benchmark::DoNotOptimize(bench.game().frame());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

BENCHMARK_CAPTURE(frame_cost, floor, Screen::floor)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, menu, Screen::menu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, study_first_level, Screen::study_first_level)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, study_last_level, Screen::study_last_level)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, question_first_level, Screen::question_first_level)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, question_last_level, Screen::question_last_level)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, question_with_toast, Screen::question_with_toast)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, level_summary, Screen::level_summary)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, final_summary, Screen::final_summary)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_cost, guide, Screen::guide)->Unit(benchmark::kMicrosecond);
BENCHMARK(construct_and_first_frame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace byeorisom::bench

int main(int argc, char** argv) {
    // No window and no sound device unless the caller asks for them.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
