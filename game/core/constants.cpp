// Screen-size and font-size rules; the values are fixed on first use for the whole run.
#include "constants.hpp"

#include <algorithm>

namespace byeorisom {

std::string_view state_name(GameState state) {
    switch (state) {
        case GameState::menu:
            return GAME_STATES.MENU;
        case GameState::playing:
            return GAME_STATES.PLAYING;
        case GameState::feedback:
            return GAME_STATES.FEEDBACK;
        case GameState::level_complete:
            return GAME_STATES.LEVEL_COMPLETE;
        case GameState::game_complete:
            return GAME_STATES.GAME_COMPLETE;
        case GameState::license:
            return GAME_STATES.LICENSE;
    }
    return GAME_STATES.MENU;
}

ScreenSize screen_size_for_display(std::optional<ScreenSize> display) {
    if (!display) {
        return FALLBACK_SCREEN_SIZE;
    }
    // The lower bound first, then the upper: a small display still gets 1100 x 740.
    const int width = std::min(1440, std::max(1100, display->width - 60));
    const int height = std::min(900, std::max(740, display->height - 90));
    return {width, height};
}

FontSizes font_sizes_for_height(int screen_height) {
    // Products in double precision, truncated toward zero, then raised to their floors.
    auto scaled = [screen_height](double factor, int floor_px) {
        return std::max(floor_px, static_cast<int>(screen_height * factor));
    };
    return {scaled(0.075, 52), scaled(0.055, 38), scaled(0.038, 28)};
}

namespace {
DisplayMetrics compute_display_metrics(DisplayProbe probe) {
    // The browser's canvas is always the full size; nothing is asked.
    const ScreenSize screen = IS_WEB_PLATFORM
                                  ? FALLBACK_SCREEN_SIZE
                                  : screen_size_for_display(probe ? probe() : std::nullopt);
    return DisplayMetrics{screen, font_sizes_for_height(screen.height)};
}
}  // namespace

const DisplayMetrics& display_metrics(DisplayProbe probe) {
    static const DisplayMetrics metrics = compute_display_metrics(probe);
    return metrics;
}

int SCREEN_WIDTH() {
    return display_metrics().screen.width;
}
int SCREEN_HEIGHT() {
    return display_metrics().screen.height;
}
int FONT_SIZE_LARGE() {
    return display_metrics().fonts.large;
}
int FONT_SIZE_MEDIUM() {
    return display_metrics().fonts.medium;
}
int FONT_SIZE_SMALL() {
    return display_metrics().fonts.small;
}

}  // namespace byeorisom
