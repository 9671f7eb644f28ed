// The desktop draws a frame only when it would show something new: an unchanged screen is
// stepped (its toast still counts down) but neither drawn nor presented, and whatever the
// window system says lost or replaced the window's picture draws it anew.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/game_fixture.hpp"

namespace byeorisom::test {
namespace {

class FrameDrawing : public GameFixture {
  protected:
    void SetUp() override {
        make_game();
        push_key(SDLK_SPACE);  // the menu: the level's medicine list
        step();
        push_key(SDLK_SPACE);  // the first question
        step();
        ASSERT_EQ(game->state, GameState::playing);
        ASSERT_FALSE(game->level_study_active());
    }

    // A pixel the game never draws, put where the background shows: still there after a
    // frame means the frame drew nothing.
    static constexpr Color MARK{255, 0, 255};
    static constexpr int MARK_X = 5;
    static constexpr int MARK_Y = 5;

    void mark() {
        SDL_Surface* screen = game->screen();
        const SDL_Rect spot{MARK_X, MARK_Y, 1, 1};
        SDL_FillRect(screen, &spot, SDL_MapRGB(screen->format, MARK.r, MARK.g, MARK.b));
    }

    Color marked_pixel() {
        SDL_Surface* screen = game->screen();
        Uint32 value = 0;
        SDL_memcpy(&value,
                   static_cast<const Uint8*>(screen->pixels) + MARK_Y * screen->pitch +
                       MARK_X * screen->format->BytesPerPixel,
                   screen->format->BytesPerPixel);
        Color color;
        SDL_GetRGB(value, screen->format, &color.r, &color.g, &color.b);
        return color;
    }

    void push_window_event(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(game->window());
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        push(event);
    }
};

TEST_F(FrameDrawing, AnUnchangedQuestionIsSteppedButNotDrawnUntilItChanges) {
    step();
    const long long drawn = game->frames_drawn();
    mark();
    step(60);
    EXPECT_EQ(game->frames_drawn(), drawn);
    EXPECT_EQ(marked_pixel(), MARK) << "an unchanged frame was drawn";

    // Moving the keyboard's ring changes the frame: it is drawn whole, once.
    push_key(SDLK_RIGHT);
    step();
    EXPECT_EQ(game->frames_drawn(), drawn + 1);
    EXPECT_EQ(marked_pixel(), COLORS.BACKGROUND);
    step(10);
    EXPECT_EQ(game->frames_drawn(), drawn + 1);
}

TEST_F(FrameDrawing, TheToastCountsDownInFramesItDoesNotDraw) {
    const long long drawn = game->frames_drawn();
    push_key(SDLK_SPACE);
    step();
    ASSERT_EQ(game->state, GameState::feedback);
    EXPECT_EQ(run_out_feedback(), 71);
    // The toast on, then the next question: two pictures for the toast's 71 frames.
    EXPECT_EQ(game->frames_drawn(), drawn + 2);
    EXPECT_EQ(game->level_manager.get_level_info().question, 2);
}

TEST_F(FrameDrawing, WhatTheWindowSystemSaysWasLostIsDrawnAnew) {
    struct Case {
        const char* name;
        Uint8 kind;
    };
    const Case cases[] = {
        {"shown", SDL_WINDOWEVENT_SHOWN},       {"exposed", SDL_WINDOWEVENT_EXPOSED},
        {"resized", SDL_WINDOWEVENT_RESIZED},   {"size changed", SDL_WINDOWEVENT_SIZE_CHANGED},
        {"restored", SDL_WINDOWEVENT_RESTORED}, {"maximized", SDL_WINDOWEVENT_MAXIMIZED},
    };
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long drawn = game->frames_drawn();
        mark();
        push_window_event(c.kind, 1440, 900);
        step();
        EXPECT_EQ(game->frames_drawn(), drawn + 1);
        EXPECT_EQ(marked_pixel(), COLORS.BACKGROUND);
        step(5);
        EXPECT_EQ(game->frames_drawn(), drawn + 1) << "one event, one picture";
    }
    // Moving the window or its focus loses nothing.
    const long long drawn = game->frames_drawn();
    push_window_event(SDL_WINDOWEVENT_MOVED, 10, 10);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_EQ(game->frames_drawn(), drawn);
}

TEST_F(FrameDrawing, AResizedWindowIsDrawnOnItsNewSurface) {
    step();
    const long long drawn = game->frames_drawn();
    SDL_SetWindowSize(game->window(), 1000, 700);
    step();
    EXPECT_EQ(game->frames_drawn(), drawn + 1);
    ASSERT_EQ(game->screen()->w, 1000);
    ASSERT_EQ(game->screen()->h, 700);
    EXPECT_EQ(marked_pixel(), COLORS.BACKGROUND);
    SDL_SetWindowSize(game->window(), 1440, 900);
    step();
    EXPECT_EQ(game->frames_drawn(), drawn + 2);
    EXPECT_EQ(game->screen()->w, 1440);
}

}  // namespace
}  // namespace byeorisom::test
