// A real game object for the benchmarks, driven into a screen the way a player gets there:
// key presses and clicks pushed onto SDL's queue and handled by whole frames. Its session
// file goes to a private temporary folder that is removed afterwards.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "game.hpp"
#include "support/temp_folder.hpp"
#include "support/test_game.hpp"

namespace byeorisom::bench {

namespace fs = std::filesystem;

using TempDir = support::TempFolder;

class BenchGame {
  public:
    BenchGame() : game_(std::make_unique<Game>(support::test_services(temp_.path()))) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    Game& game() { return *game_; }

    // One key press, handled by one whole frame.
    void press(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(game_->window());
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        push(event);
        game_->frame();
    }

    // A left click at a window position, handled by one whole frame.
    void click(Point at) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(game_->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 1;
        event.button.x = at.x;
        event.button.y = at.y;
        push(event);
        game_->frame();
    }

    bool answering() const {
        return game_->state == GameState::playing && !game_->level_study_active() &&
               !game_->study_phase;
    }

    // From the menu into the first level's study screen.
    void start_game() {
        expect(game_->state == GameState::menu, "a new game starts from the menu");
        press(SDLK_SPACE);
    }

    // Space through the level's study screens to its first question.
    void leave_study() {
        for (int guard = 0; game_->state == GameState::playing && !answering(); ++guard) {
            expect(guard < 100, "the study screens never ended");
            press(SDLK_SPACE);
        }
    }

    // Clicks the right option of the question on screen; the toast then shows.
    void answer_correctly() {
        expect(answering(), "a question is on screen");
        const Trial& trial = game_->level_manager.get_current_trial();
        click(game_->option_rects.at(static_cast<std::size_t>(trial.correct_index)).center());
        expect(game_->state == GameState::feedback, "the click was taken as an answer");
    }

    // Runs the toast out: whole frames when `draw_every_frame`, else only the flow's timer.
    void run_out_feedback(bool draw_every_frame) {
        for (int guard = 0; game_->state == GameState::feedback; ++guard) {
            expect(guard < 1000, "the toast never ended");
            if (draw_every_frame) {
                game_->frame();
            } else {
                game_->update();
            }
        }
    }

    // The rest of the current level, answered correctly; ends on a summary screen.
    void finish_level(bool draw_every_frame) {
        leave_study();
        while (answering()) {
            answer_correctly();
            run_out_feedback(draw_every_frame);
        }
        expect(
            game_->state == GameState::level_complete || game_->state == GameState::game_complete,
            "the level ended in a summary");
    }

    // Plays `levels` whole levels from the menu and moves on to the next level's study
    // screen, or stays on the final summary after the last level.
    void play_levels(int levels, bool draw_every_frame = false) {
        start_game();
        for (int level = 0; level < levels; ++level) {
            finish_level(draw_every_frame);
            if (game_->state == GameState::level_complete) {
                press(SDLK_SPACE);
            }
        }
    }

  private:
    static void expect(bool holds, const char* what) {
        if (!holds) {
            throw std::runtime_error(std::string("cannot reach the screen: ") + what);
        }
    }

    static void push(SDL_Event event) {
        if (SDL_PushEvent(&event) != 1) {
            throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
        }
    }

    TempDir temp_;
    MediaLayer media_;  // outlives the game
    std::unique_ptr<Game> game_;
};

}  // namespace byeorisom::bench
