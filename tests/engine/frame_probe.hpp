// Reading drawn frames for the drawing tests: a real game under the dummy video driver
// with its own temporary session folder, key presses as SDL events, pixel colours, and
// "ink" boxes (where text landed) on the screen or in a rendered text picture.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "game.hpp"
#include "media.hpp"
#include "support/temp_folder.hpp"

namespace frame_probe {

using byeorisom::Color;
using byeorisom::Rect;

using TempDir = byeorisom::support::TempFolder;

// A game whose session rows go to a temporary folder, never to the real session file.
struct TestGame {
    explicit TestGame(std::uint32_t seed = 7, byeorisom::HostPage* host_page = nullptr)
        : game(services(seed, host_page)) {}
    TempDir logs;
    byeorisom::Game game;

  private:
    byeorisom::EngineServices services(std::uint32_t seed, byeorisom::HostPage* host_page) const {
        byeorisom::EngineServices services;
        services.seed = seed;
        services.log_dir = (logs.path() / "logs").string();
        services.fallback_dir = [dir = (logs.path() / "fallback").string()] { return dir; };
        services.host_page = host_page;
        return services;
    }
};

inline void press_key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// Presses a key and lets one frame handle it.
inline void press(byeorisom::Game& game, SDL_Keycode key) {
    press_key(key);
    game.frame();
}

// Runs frames until the answer toast is over (the next question, or a summary).
inline void finish_feedback(byeorisom::Game& game) {
    for (int i = 0; i < 200 && game.state == byeorisom::GameState::feedback; ++i) {
        game.frame();
    }
}

// Answers every question of the current level with Space, leaving its summary showing.
inline void play_level(byeorisom::Game& game) {
    if (game.level_study_active()) {
        press(game, SDLK_SPACE);
    }
    for (int question = 0; question < byeorisom::TRIALS_PER_LEVEL; ++question) {
        press(game, SDLK_SPACE);
        finish_feedback(game);
    }
}

// The stored value of pixel (x, y), in the surface's own format.
inline Uint32 raw_pixel(SDL_Surface* surface, int x, int y) {
    Uint32 value = 0;
    const auto* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                     x * surface->format->BytesPerPixel;
    SDL_memcpy(&value, at, surface->format->BytesPerPixel);
    return value;
}

inline Color pixel(SDL_Surface* surface, int x, int y) {
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(raw_pixel(surface, x, y), surface->format, &r, &g, &b);
    return {r, g, b};
}

// Whether two surfaces of one size hold the same colours; the first difference is reported.
inline bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            if (pixel(a, x, y) != pixel(b, x, y)) {
                ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
                return false;
            }
        }
    }
    return true;
}

inline Uint8 alpha(SDL_Surface* surface, int x, int y) {
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    Uint8 a = 0;
    SDL_GetRGBA(raw_pixel(surface, x, y), surface->format, &r, &g, &b, &a);
    return a;
}

inline int channel_distance(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Inclusive bounds of the ink found; `found` false when there was none.
struct InkBox {
    bool found = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    void add(int x, int y) {
        if (!found) {
            left = right = x;
            top = bottom = y;
            found = true;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    InkBox shifted(int dx, int dy) const {
        return found ? InkBox{true, left + dx, top + dy, right + dx, bottom + dy} : InkBox{};
    }
    int centerx() const { return (left + right) / 2; }
    int centery() const { return (top + bottom) / 2; }
};

inline std::ostream& operator<<(std::ostream& out, const InkBox& box) {
    if (!box.found) {
        return out << "no ink";
    }
    return out << "ink x " << box.left << ".." << box.right << ", y " << box.top << ".."
               << box.bottom;
}

// Each edge within `tolerance` pixels.
inline ::testing::AssertionResult same_box(const InkBox& got, const InkBox& expected,
                                           int tolerance = 1) {
    const bool same = got.found == expected.found &&
                      (!got.found || (std::abs(got.left - expected.left) <= tolerance &&
                                      std::abs(got.right - expected.right) <= tolerance &&
                                      std::abs(got.top - expected.top) <= tolerance &&
                                      std::abs(got.bottom - expected.bottom) <= tolerance));
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << got;
}

// Pixels of `region` at least half way from `ground` to `ink` colour.
inline InkBox ink_on_screen(SDL_Surface* screen, const Rect& region, Color ground, Color ink) {
    InkBox box;
    const int contrast = channel_distance(ground, ink);
    const int x0 = std::max(0, region.x);
    const int y0 = std::max(0, region.y);
    const int x1 = std::min(screen->w, region.right());
    const int y1 = std::min(screen->h, region.bottom());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Color here = pixel(screen, x, y);
            if (2 * channel_distance(here, ground) > contrast &&
                channel_distance(here, ink) < channel_distance(here, ground)) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// The ink of a rendered text picture: pixels more than half opaque.
inline InkBox ink_in_picture(SDL_Surface* picture) {
    InkBox box;
    if (picture == nullptr) {
        return box;
    }
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            if (alpha(picture, x, y) > 127) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// Where a text's ink lands when its picture is placed with `anchor` on `point`.
inline InkBox expected_ink(TTF_Font* font, std::string_view text, byeorisom::Anchor anchor,
                           byeorisom::Point point) {
    byeorisom::SurfacePtr picture = byeorisom::render_text(font, text, Color{0, 0, 0});
    if (!picture) {
        return {};
    }
    const Rect placed = byeorisom::anchored_rect(picture->w, picture->h, anchor, point);
    return ink_in_picture(picture.get()).shifted(placed.x, placed.y);
}

inline std::string describe(Color color) {
    return "(" + std::to_string(color.r) + ", " + std::to_string(color.g) + ", " +
           std::to_string(color.b) + ")";
}

inline ::testing::AssertionResult near_color(Color got, Color expected, int tolerance = 0) {
    if (channel_distance(got, expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << describe(expected) << ", got " << describe(got);
}

// The colour of `at` at pixel (x, y), with the place named in the failure.
#define EXPECT_PIXEL(surface, x, y, expected)                                                     \
    EXPECT_TRUE(::frame_probe::near_color(::frame_probe::pixel((surface), (x), (y)), (expected))) \
        << "at (" << (x) << ", " << (y) << ")"

}  // namespace frame_probe
