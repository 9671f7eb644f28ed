// The renderer's screens in real frames of the game at 1440 x 900: the menu's five texts,
// the top bar, the answer toast, both summaries with their see-through overlays, and the
// guide's lines as it scrolls. Texts are found by their ink and compared with where the
// same text's ink lands when placed as the screen prescribes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_probe.hpp"

namespace {

using byeorisom::Anchor;
using byeorisom::Color;
using byeorisom::COLORS;
using byeorisom::GameState;
using byeorisom::Rect;
using frame_probe::expected_ink;
using frame_probe::ink_on_screen;
using frame_probe::InkBox;
using frame_probe::pixel;
using frame_probe::press;
using frame_probe::same_box;
using frame_probe::TestGame;

constexpr int W = 1440;
constexpr int H = 900;

struct PlacedText {
    const char* name;
    TTF_Font* font;
    std::string text;
    Color color;
    Anchor anchor;
    byeorisom::Point at;
};

// The text's ink, searched for a little around where it belongs; returns what was found.
InkBox expect_text(SDL_Surface* screen, Color ground, const PlacedText& text) {
    const InkBox expected = expected_ink(text.font, text.text, text.anchor, text.at);
    EXPECT_TRUE(expected.found) << text.name;
    const Rect region{expected.left - 3, expected.top - 3, expected.right - expected.left + 7,
                      expected.bottom - expected.top + 7};
    const InkBox got = ink_on_screen(screen, region, ground, text.color);
    EXPECT_TRUE(same_box(got, expected)) << text.name;
    return got;
}

int blended(int under, int alpha) {
    return (255 * alpha + under * (255 - alpha) + 127) / 255;
}

class Renderer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SCREEN_SIZE(), (byeorisom::ScreenSize{W, H})); }
    static byeorisom::ScreenSize SCREEN_SIZE() {
        return {byeorisom::SCREEN_WIDTH(), byeorisom::SCREEN_HEIGHT()};
    }
    void to_question() {
        game.frame();
        press(game, SDLK_SPACE);  // the level's medicine list
        press(game, SDLK_SPACE);  // the first question
        ASSERT_EQ(game.state, GameState::playing);
        ASSERT_FALSE(game.level_study_active());
    }
    TTF_Font* large() { return game.ui_renderer.font_large.get(); }
    TTF_Font* medium() { return game.ui_renderer.font_medium.get(); }
    TTF_Font* small() { return game.ui_renderer.font_small.get(); }
    std::string text(const char* key) { return std::string(game.language_manager.get_text(key)); }

    TestGame test_game;
    byeorisom::Game& game = test_game.game;
};

TEST_F(Renderer, MenuCentresItsFiveTexts) {
    game.frame();
    ASSERT_EQ(game.state, GameState::menu);
    const std::string title(game.language_manager.get_title());
    const std::string subtitle(game.language_manager.get_subtitle());
    const PlacedText texts[] = {
        {"title", large(), title, COLORS.BLACK, Anchor::center, {720, 120}},
        {"subtitle", medium(), subtitle, COLORS.DARK_GRAY, Anchor::center, {720, 190}},
        {"press_space", medium(), text("press_space"), COLORS.BLACK, Anchor::center, {720, 730}},
        {"controls", small(), text("controls"), COLORS.DARK_GRAY, Anchor::center, {720, 780}},
        {"press_i", small(), text("press_i"), COLORS.DARK_GRAY, Anchor::center, {720, 815}},
    };
    for (const PlacedText& placed : texts) {
        const InkBox ink = expect_text(game.screen(), COLORS.BACKGROUND, placed);
        EXPECT_NEAR(ink.centerx(), 720, 2) << placed.name;
    }
    // No panel behind them.
    EXPECT_PIXEL(game.screen(), 720, 450, COLORS.BACKGROUND);
    EXPECT_PIXEL(game.screen(), 30, 120, COLORS.BACKGROUND);
}

TEST_F(Renderer, TopBarHeaderAndItsThreeGroupsOfLines) {
    to_question();
    SDL_Surface* screen = game.screen();
    // The header panel Rect(20, 16, 1400, 96): a 2-pixel outline, radius 18.
    const Rect header{20, 16, W - 40, 96};
    const int mid_y = header.centery();
    EXPECT_PIXEL(screen, header.x - 1, mid_y, COLORS.BACKGROUND);
    EXPECT_PIXEL(screen, header.x, mid_y, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, header.x + 1, mid_y, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, header.x + 2, mid_y, COLORS.WHITE);
    EXPECT_PIXEL(screen, header.right() - 2, mid_y, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, header.right() - 3, mid_y, COLORS.WHITE);
    EXPECT_PIXEL(screen, header.right(), mid_y, COLORS.BACKGROUND);
    EXPECT_PIXEL(screen, 300, header.y - 1, COLORS.BACKGROUND);
    EXPECT_PIXEL(screen, 300, header.y, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, 300, header.bottom() - 1, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, 300, header.bottom() - 3, COLORS.WHITE);
    EXPECT_PIXEL(screen, 300, header.bottom(), COLORS.BACKGROUND);
    EXPECT_PIXEL(screen, header.x, header.y, COLORS.BACKGROUND);
    // Radius 18 along the corner's diagonal: clear up to step 4, then the band's curve
    // (partly covered pixels), then the white inside.
    EXPECT_PIXEL(screen, header.x + 4, header.y + 4, COLORS.BACKGROUND);
    for (int k : {5, 6}) {
        const Color curve = pixel(screen, header.x + k, header.y + k);
        EXPECT_LT(frame_probe::channel_distance(curve, COLORS.PANEL_BORDER),
                  frame_probe::channel_distance(curve, COLORS.WHITE))
            << "step " << k << ": " << frame_probe::describe(curve);
    }
    EXPECT_PIXEL(screen, header.x + 8, header.y + 8, COLORS.WHITE);

    // Left lines with their tops at (40, 30) and (40, 60): together they reach from the
    // first line's ink top to the second line's ink bottom.
    const std::string level_line = text("level") + " 1";
    const std::string question_line = text("question") + " 1 / 5";
    InkBox left = expected_ink(small(), level_line, Anchor::topleft, {40, 30});
    const InkBox second = expected_ink(small(), question_line, Anchor::topleft, {40, 60});
    left.add(second.left, second.top);
    left.add(second.right, second.bottom);
    EXPECT_TRUE(
        same_box(ink_on_screen(screen, {24, 20, 376, 88}, COLORS.WHITE, COLORS.BLACK), left))
        << "left lines";
    // The right line ends at x 1400; the centre line is centred at (720, 54).
    expect_text(
        screen, COLORS.WHITE,
        {"score", small(), text("score") + " 0", COLORS.BLACK, Anchor::topright, {1400, 30}});
    const InkBox right = ink_on_screen(screen, {1000, 20, 416, 88}, COLORS.WHITE, COLORS.BLACK);
    ASSERT_TRUE(right.found);
    EXPECT_LE(right.right, 1399);
    EXPECT_GE(right.right, 1394);
    expect_text(
        screen, COLORS.WHITE,
        {"pick_answer", medium(), text("pick_answer"), COLORS.HEADER, Anchor::center, {720, 54}});
}

TEST_F(Renderer, ToastIsTheTextGrownBy36And20WithAnOutlineInItsColour) {
    struct Case {
        const char* name;
        bool correct;
        const char* key;
        Color color;
    };
    const Case cases[] = {{"correct answer", true, "correct", COLORS.SUCCESS},
                          {"wrong answer", false, "wrong", COLORS.ERROR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame fresh;
        byeorisom::Game& g = fresh.game;
        g.frame();
        press(g, SDLK_SPACE);
        press(g, SDLK_SPACE);
        const int right = g.level_manager.get_current_trial().correct_index;
        const int target = c.correct ? right : (right + 1) % 4;
        // From option 0: Right reaches 1, Down reaches 2, both reach 3.
        if (target % 2 == 1) {
            press(g, SDLK_RIGHT);
        }
        if (target >= 2) {
            press(g, SDLK_DOWN);
        }
        ASSERT_EQ(g.keyboard_focus_index, target);
        press(g, SDLK_SPACE);
        ASSERT_EQ(g.state, GameState::feedback);
        SDL_Surface* screen = g.screen();

        const std::string message(g.language_manager.get_text(c.key));
        int w = 0;
        int h = 0;
        ASSERT_EQ(TTF_SizeUTF8(g.ui_renderer.font_medium.get(), message.c_str(), &w, &h), 0);
        // Text centred at (720, 848); e.g. a 300 x 50 text gives Rect(552, 813, 336, 70).
        const Rect toast{720 - w / 2 - 18, 848 - h / 2 - 10, w + 36, h + 20};
        const int mid_y = toast.centery();
        for (int k = 0; k < 3; ++k) {
            EXPECT_PIXEL(screen, toast.x + k, mid_y, c.color);
            EXPECT_PIXEL(screen, toast.right() - 1 - k, mid_y, c.color);
            EXPECT_PIXEL(screen, toast.x + 20, toast.y + k, c.color);
            EXPECT_PIXEL(screen, toast.x + 20, toast.bottom() - 1 - k, c.color);
        }
        EXPECT_PIXEL(screen, toast.x + 3, mid_y, COLORS.WHITE);
        EXPECT_PIXEL(screen, toast.right() - 4, mid_y, COLORS.WHITE);
        EXPECT_PIXEL(screen, toast.x + 20, toast.y + 3, COLORS.WHITE);
        EXPECT_PIXEL(screen, toast.x + 20, toast.bottom() - 4, COLORS.WHITE);
        EXPECT_PIXEL(screen, toast.x - 1, mid_y, COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, toast.right(), mid_y, COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, toast.x + 20, toast.y - 1, COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, toast.x + 20, toast.bottom(), COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, toast.x, toast.y, COLORS.BACKGROUND);  // radius 14
        expect_text(
            screen, COLORS.WHITE,
            {c.key, g.ui_renderer.font_medium.get(), message, c.color, Anchor::center, {720, 848}});
        // The ring stays on the focused option under the toast.
        const Rect focused = g.option_rects[static_cast<std::size_t>(target)];
        EXPECT_PIXEL(screen, focused.x - 4, focused.centery(), COLORS.ACCENT);
    }
}

TEST_F(Renderer, LevelSummaryOverlaysTitleLineAndPrompt) {
    game.frame();
    press(game, SDLK_SPACE);
    frame_probe::play_level(game);
    ASSERT_EQ(game.state, GameState::level_complete);
    SDL_Surface* screen = game.screen();
    // White at alpha 215 over the background.
    const Color veil{static_cast<std::uint8_t>(blended(COLORS.BACKGROUND.r, 215)),
                     static_cast<std::uint8_t>(blended(COLORS.BACKGROUND.g, 215)),
                     static_cast<std::uint8_t>(blended(COLORS.BACKGROUND.b, 215))};
    EXPECT_TRUE(frame_probe::near_color(pixel(screen, 5, 5), veil, 1));
    EXPECT_TRUE(frame_probe::near_color(pixel(screen, W - 1, H - 1), veil, 1));
    const Color ground = pixel(screen, 5, 5);
    ASSERT_EQ(game.summary_lines.size(), 1u);
    const PlacedText texts[] = {
        {"title", large(), text("complete"), COLORS.SUCCESS, Anchor::center, {720, 370}},
        {"summary", medium(), game.summary_lines[0], COLORS.BLACK, Anchor::center, {720, 430}},
        {"prompt", small(), text("next_level"), COLORS.DARK_GRAY, Anchor::center, {720, 560}},
    };
    for (const PlacedText& placed : texts) {
        expect_text(screen, ground, placed);
    }
}

TEST_F(Renderer, FinalSummaryOverlaysTitleTotalAndPrompt) {
    game.frame();
    press(game, SDLK_SPACE);
    game.start_level(byeorisom::TOTAL_LEVELS - 1);
    frame_probe::play_level(game);
    ASSERT_EQ(game.state, GameState::game_complete);
    SDL_Surface* screen = game.screen();
    const Color veil{static_cast<std::uint8_t>(blended(COLORS.BACKGROUND.r, 225)),
                     static_cast<std::uint8_t>(blended(COLORS.BACKGROUND.g, 225)),
                     static_cast<std::uint8_t>(blended(COLORS.BACKGROUND.b, 225))};
    EXPECT_TRUE(frame_probe::near_color(pixel(screen, 5, 5), veil, 1));
    const Color ground = pixel(screen, 5, 5);
    const std::string total =
        "전체 점수 " + std::to_string(game.total_score) + " / " + std::to_string(game.total_trials);
    const PlacedText texts[] = {
        {"title", large(), text("all_complete"), COLORS.SUCCESS, Anchor::center, {720, 380}},
        {"total", medium(), total, COLORS.BLACK, Anchor::center, {720, 440}},
        {"prompt", small(), text("menu"), COLORS.DARK_GRAY, Anchor::center, {720, 565}},
    };
    for (const PlacedText& placed : texts) {
        expect_text(screen, ground, placed);
    }
}

TEST_F(Renderer, OverlaysUseAlpha215And225) {
    // Over black the overlay's alpha shows directly in every channel.
    game.frame();
    byeorisom::SurfacePtr black{
        SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGB888)};
    byeorisom::fill_frame(black.get(), {0, 0, 0});
    game.ui_renderer.screen = black.get();
    game.ui_renderer.draw_level_complete({"이번 단계 점수 3 / 5"}, false);
    EXPECT_TRUE(frame_probe::near_color(pixel(black.get(), 5, 5), {215, 215, 215}, 1));
    byeorisom::fill_frame(black.get(), {0, 0, 0});
    game.ui_renderer.draw_game_complete({"전체 점수 83 / 100"});
    EXPECT_TRUE(frame_probe::near_color(pixel(black.get(), 5, 5), {225, 225, 225}, 1));
    game.ui_renderer.screen = game.screen();
}

TEST_F(Renderer, GuideLinesStepBy24AndShowOnlyBetween80AndHMinus60) {
    game.frame();
    press(game, SDLK_i);
    ASSERT_EQ(game.state, GameState::license);
    const std::string guide(game.language_manager.get_license_text());
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < guide.size();) {
        const std::size_t end = std::min(guide.find('\n', start), guide.size());
        lines.push_back(guide.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 20u);
    const InkBox title = expected_ink(large(), text("license_title"), Anchor::center, {720, 54});
    const int region_top = title.bottom + 1;
    const int region_bottom = H - 60;  // above the bottom line's ink
    ASSERT_LT(region_top, 98);

    struct Case {
        int offset;
        int first_drawn_line;  // -1: none
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{30, -1}}) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        game.license_scroll_offset = c.offset;
        game.frame();
        InkBox expected;
        int first_line = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int y = 110 + 24 * (static_cast<int>(i) - c.offset);
            if (y < 80 || y > H - 60) {
                continue;
            }
            const InkBox ink = expected_ink(small(), lines[i], Anchor::topleft, {42, y});
            if (ink.found) {
                if (first_line < 0) {
                    first_line = static_cast<int>(i);
                }
                expected.add(ink.left, ink.top);
                expected.add(ink.right, ink.bottom);
            }
        }
        EXPECT_EQ(first_line, c.first_drawn_line);
        const InkBox got =
            ink_on_screen(game.screen(), {0, region_top, W, region_bottom - region_top},
                          COLORS.BACKGROUND, COLORS.BLACK);
        ASSERT_EQ(got.found, expected.found);
        if (got.found) {
            EXPECT_NEAR(got.top, expected.top, 1) << "first drawn row";
            EXPECT_NEAR(got.bottom, expected.bottom, 1) << "last drawn row";
            EXPECT_NEAR(got.left, expected.left, 1);
        }
        // The title and the bottom line stay whatever the offset.
        expect_text(
            game.screen(), COLORS.BACKGROUND,
            {"title", large(), text("license_title"), COLORS.BLACK, Anchor::center, {720, 54}});
        expect_text(game.screen(), COLORS.BACKGROUND,
                    {"press_esc",
                     small(),
                     text("press_esc"),
                     COLORS.DARK_GRAY,
                     Anchor::center,
                     {720, H - 26}});
    }
}

}  // namespace
