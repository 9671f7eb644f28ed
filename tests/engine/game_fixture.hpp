// A real game object under SDL's dummy video driver for the frame-loop tests: its session
// file in a private temporary folder, real SDL events pushed onto the queue, frames stepped
// without pacing, and the written session records read back.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game.hpp"
#include "support/temp_folder.hpp"
#include "support/test_game.hpp"

namespace byeorisom::test {

namespace fs = std::filesystem;

using support::FIXED_SEED;

using TempDir = support::TempFolder;

// One row of the session file, with the columns the game flow fills.
struct SessionRecord {
    std::string game;
    std::string status;
    long long levels_cleared = 0;
    long long correct_actions = 0;
    long long wrong_actions = 0;
    long long hints_used = 0;
    long long restarts = 0;
    long long score = 0;
};

// Records every screen-level operation the renderer hands to it, instead of drawing.
struct RecordingSink : ScreenSink {
    int feedback_calls = 0;
    std::string feedback_text;
    int game_complete_calls = 0;
    std::vector<std::string> game_complete_lines;
    std::vector<std::string> level_complete_lines;

    void menu() override {}
    void top_bar(const std::vector<std::string>&, const std::string&,
                 const std::vector<std::string>&) override {}
    void feedback(const std::string& text, Color) override {
        ++feedback_calls;
        feedback_text = text;
    }
    void level_complete(const std::vector<std::string>& lines, bool) override {
        level_complete_lines = lines;
    }
    void game_complete(const std::vector<std::string>& lines) override {
        ++game_complete_calls;
        game_complete_lines = lines;
    }
    void license(int) override {}
};

class GameFixture : public ::testing::Test {
  protected:
    // The game closes before the media layer stops, as in the program's shutdown.
    void TearDown() override { game.reset(); }

    // The session folder does not exist yet: the first session creates it.
    EngineServices services(HostPage* host = nullptr) {
        EngineServices result = support::test_services(temp_.path(), FIXED_SEED, host);
        // Every reading of the question clock is 7 ms after the one before.
        result.monotonic_ms = [this] { return monotonic_ms_ += 7; };
        return result;
    }

    void make_game(HostPage* host = nullptr) {
        game = std::make_unique<Game>(services(host));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    fs::path session_file() const { return temp_.path() / "logs" / SESSION_FILE_NAME; }
    fs::path answer_file() const { return temp_.path() / "logs" / ANSWER_FILE_NAME; }
    bool fallback_untouched() const { return !fs::exists(temp_.path() / "fallback"); }

    // The file's records after its header; none when the file does not exist.
    std::vector<SessionRecord> records() const {
        std::vector<SessionRecord> out;
        std::ifstream file(session_file(), std::ios::binary);
        if (!file) {
            return out;
        }
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        std::size_t start = bytes.find("\r\n");
        if (start == std::string::npos) {
            ADD_FAILURE() << "session file without a header line: " << bytes;
            return out;
        }
        start += 2;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "record without CR LF: " << bytes.substr(start);
                break;
            }
            std::vector<std::string> fields;
            std::stringstream line(bytes.substr(start, end - start));
            for (std::string field; std::getline(line, field, ',');) {
                fields.push_back(field);
            }
            if (fields.size() != 12) {
                ADD_FAILURE() << "record with " << fields.size() << " fields";
                break;
            }
            out.push_back({fields[0], fields[1], std::stoll(fields[6]), std::stoll(fields[7]),
                           std::stoll(fields[8]), std::stoll(fields[9]), std::stoll(fields[10]),
                           std::stoll(fields[11])});
            start = end + 2;
        }
        return out;
    }

    // ---- events, pushed onto SDL's real queue ----

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void push_key(SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(game->window());
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        push(event);
    }

    void push_mouse(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(game->window());
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }

    // A finger at a surface position, as the fractions of the window that SDL reports.
    void push_finger(int x, int y) {
        SDL_Event event{};
        event.type = SDL_FINGERDOWN;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = 1;
        event.tfinger.x = static_cast<float>(x) / 1440.0f;
        event.tfinger.y = static_cast<float>(y) / 900.0f;
        event.tfinger.pressure = 1.0f;
        push(event);
    }

    // Positive turns the wheel away from the user.
    void push_wheel(int amount) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(game->window());
        event.wheel.y = amount;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        push(event);
    }

    void push_quit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        push(event);
    }

    // ---- frames ----

    // Runs `frames` whole frames; the result is the last frame's.
    bool step(int frames = 1) {
        bool running = true;
        for (int i = 0; i < frames; ++i) {
            running = game->frame();
        }
        return running;
    }

    bool answering() const {
        return game->state == GameState::playing && !game->level_study_active() &&
               !game->study_phase;
    }

    // Runs frames until the toast's feedback is over. The result counts the frames, the
    // answering frame included (it has already been run), that drew with the timer running.
    int run_out_feedback() {
        int toast_frames = game->feedback_timer > 0 ? 1 : 0;
        for (int guard = 0; game->state == GameState::feedback && guard < 200; ++guard) {
            step();
            if (game->feedback_timer > 0) {
                ++toast_frames;
            }
        }
        EXPECT_NE(game->state, GameState::feedback) << "the feedback never ended";
        return toast_frames;
    }

    MediaLayer media_;  // outlives the game
    std::unique_ptr<Game> game;

  private:
    TempDir temp_;
    std::int64_t monotonic_ms_ = 1'000;
};

}  // namespace byeorisom::test
