// Tests of the desktop's fixed numbers: the window size chosen for a display, the three
// font sizes that follow from its height, the palette, the state names and the length of
// the answer feedback.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "constants.hpp"

namespace byeorisom {
namespace {

TEST(ScreenSize, ClampedBetweenTheSmallestAndLargestWindow) {
    struct Case {
        std::optional<ScreenSize> display;
        ScreenSize expected;
    };
    const Case cases[] = {
        {ScreenSize{1920, 1080}, {1440, 900}}, {ScreenSize{1366, 768}, {1306, 740}},
        {ScreenSize{1600, 900}, {1440, 810}},  {ScreenSize{1280, 1024}, {1220, 900}},
        {ScreenSize{1024, 768}, {1100, 740}},  // wider than the display
        {ScreenSize{800, 600}, {1100, 740}},   // larger than the display both ways
        {std::nullopt, {1440, 900}},           // the display could not be read
    };
    for (const Case& c : cases) {
        const ScreenSize got = screen_size_for_display(c.display);
        EXPECT_EQ(got, c.expected)
            << "display "
            << (c.display
                    ? std::to_string(c.display->width) + " x " + std::to_string(c.display->height)
                    : std::string("unreadable"))
            << " gave " << got.width << " x " << got.height;
    }
}

TEST(FontSizes, FollowTheScreenHeight) {
    struct Case {
        int height, large, medium, small;
    };
    const Case cases[] = {
        {900, 67, 49, 34}, {860, 64, 47, 32}, {810, 60, 44, 30}, {740, 55, 40, 28}};
    for (const Case& c : cases) {
        const FontSizes got = font_sizes_for_height(c.height);
        EXPECT_EQ(got.large, c.large) << "height " << c.height;
        EXPECT_EQ(got.medium, c.medium) << "height " << c.height;
        EXPECT_EQ(got.small, c.small) << "height " << c.height;
    }
}

TEST(FontSizes, EveryWindowHeightMatchesTheWholeNumberRule) {
    // Real products truncated must never land one below on an exact multiple.
    for (int height = 740; height <= 900; ++height) {
        const FontSizes got = font_sizes_for_height(height);
        EXPECT_EQ(got.large, height * 75 / 1000) << "height " << height;
        EXPECT_EQ(got.medium, height * 55 / 1000) << "height " << height;
        EXPECT_EQ(got.small, height * 38 / 1000) << "height " << height;
    }
}

TEST(FontSizes, FloorsHoldOnTinyHeights) {
    const FontSizes got = font_sizes_for_height(100);
    EXPECT_EQ(got.large, 52);
    EXPECT_EQ(got.medium, 38);
    EXPECT_EQ(got.small, 28);
}

TEST(Palette, TwelveNamedColours) {
    struct Case {
        const char* name;
        Color got;
        Color expected;
    };
    const Case cases[] = {
        {"WHITE", COLORS.WHITE, {255, 255, 255}},
        {"BLACK", COLORS.BLACK, {50, 54, 50}},
        {"DARK_GRAY", COLORS.DARK_GRAY, {108, 116, 110}},
        {"LIGHT_GRAY", COLORS.LIGHT_GRAY, {236, 242, 238}},
        {"BACKGROUND", COLORS.BACKGROUND, {248, 252, 249}},
        {"PANEL", COLORS.PANEL, {234, 245, 238}},
        {"PANEL_BORDER", COLORS.PANEL_BORDER, {150, 192, 166}},
        {"SUCCESS", COLORS.SUCCESS, {66, 162, 105}},
        {"ERROR", COLORS.ERROR, {211, 98, 92}},
        {"ACCENT", COLORS.ACCENT, {250, 189, 92}},
        {"HEADER", COLORS.HEADER, {72, 146, 108}},
        {"SOFT_BLUE", COLORS.SOFT_BLUE, {226, 244, 234}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.name << " is (" << int(c.got.r) << ", " << int(c.got.g)
                                     << ", " << int(c.got.b) << ")";
    }
}

TEST(GameStates, SixNamesInOrder) {
    struct Case {
        GameState state;
        std::string_view name;
    };
    const Case cases[] = {
        {GameState::menu, "menu"},
        {GameState::playing, "playing"},
        {GameState::feedback, "feedback"},
        {GameState::level_complete, "level_complete"},
        {GameState::game_complete, "game_complete"},
        {GameState::license, "license"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state_name(c.state), c.name);
    }
    EXPECT_EQ(GAME_STATES.MENU, "menu");
    EXPECT_EQ(GAME_STATES.LICENSE, "license");
}

TEST(Feedback, DesktopToastRunsTheFullDuration) {
    EXPECT_FALSE(IS_WEB_PLATFORM);
    EXPECT_EQ(FEEDBACK_DURATION, 72);
    EXPECT_EQ(FEEDBACK_FRAMES, 72);
    EXPECT_EQ(FPS, 60);
}

}  // namespace
}  // namespace byeorisom
