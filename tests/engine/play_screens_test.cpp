// The engine's own play screens in real desktop frames at 1440 x 900: the question board,
// its prompt, the four labelled buttons and the focus ring; the level's medicine list with
// its fitted lines; and every screen surviving a window resize while keeping its layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board_layout.hpp"
#include "engine/frame_probe.hpp"
#include "platform_utils.hpp"
#include "senior_helpers.hpp"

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

// Where draw_wrapped_text puts a one-line text in `rect`: centred, its top at the block top.
InkBox centred_line_ink(TTF_Font* font, const std::string& text, const Rect& rect) {
    const int top = byeorisom::wrapped_block_top(rect, 1, byeorisom::line_skip(font));
    return expected_ink(font, text, Anchor::midtop, {rect.centerx(), top});
}

class PlayScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(byeorisom::SCREEN_WIDTH(), 1440);
        ASSERT_EQ(byeorisom::SCREEN_HEIGHT(), 900);
        game.frame();
        press(game, SDLK_SPACE);  // the level's medicine list
    }
    void to_question() {
        press(game, SDLK_SPACE);
        ASSERT_FALSE(game.level_study_active());
        ASSERT_EQ(game.option_rects.size(), 4u);
    }

    TestGame test_game;
    byeorisom::Game& game = test_game.game;
};

TEST_F(PlayScreens, QuestionBoardHasRadius24AndA2PixelOutline) {
    to_question();
    SDL_Surface* screen = game.screen();
    ASSERT_EQ(game.board_rect, (Rect{160, 130, 1120, 280}));
    // The very corner lies outside the curve; along the diagonal the 2-pixel band starts
    // at step 7 and the white fill at step 9.
    EXPECT_PIXEL(screen, 160, 130, COLORS.BACKGROUND);
    EXPECT_PIXEL(screen, 166, 136, COLORS.BACKGROUND);
    EXPECT_PIXEL(screen, 167, 137, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, 169, 139, COLORS.WHITE);
    EXPECT_PIXEL(screen, 1279 - 7, 409 - 7, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, 1279 - 6, 409 - 6, COLORS.BACKGROUND);
    // Straight edges: 2 pixels of border inside the board's edge.
    for (const auto& [x, y, color] :
         std::vector<std::tuple<int, int, Color>>{{159, 270, COLORS.BACKGROUND},
                                                  {160, 270, COLORS.PANEL_BORDER},
                                                  {161, 270, COLORS.PANEL_BORDER},
                                                  {162, 270, COLORS.WHITE},
                                                  {1277, 270, COLORS.WHITE},
                                                  {1278, 270, COLORS.PANEL_BORDER},
                                                  {1279, 270, COLORS.PANEL_BORDER},
                                                  {1280, 270, COLORS.BACKGROUND},
                                                  {200, 129, COLORS.BACKGROUND},
                                                  {200, 130, COLORS.PANEL_BORDER},
                                                  {200, 132, COLORS.WHITE},
                                                  {200, 409, COLORS.PANEL_BORDER},
                                                  {200, 407, COLORS.WHITE},
                                                  {200, 410, COLORS.BACKGROUND}}) {
        EXPECT_PIXEL(screen, x, y, color);
    }
}

TEST_F(PlayScreens, PromptIsCentredInsideThePromptArea) {
    to_question();
    ASSERT_EQ(game.prompt_rect, (Rect{188, 158, 1064, 224}));
    const std::string& prompt = game.level_manager.get_current_trial().prompt;
    const InkBox expected =
        centred_line_ink(game.ui_renderer.font_medium.get(), prompt, game.prompt_rect);
    const InkBox got = ink_on_screen(game.screen(), game.prompt_rect, COLORS.WHITE, COLORS.BLACK);
    EXPECT_TRUE(same_box(got, expected));
    EXPECT_NEAR(got.centerx(), 720, 3);
}

TEST_F(PlayScreens, FourButtonsWithTheirLabelsAndTheRingOnOptionZero) {
    to_question();
    SDL_Surface* screen = game.screen();
    const std::vector<Rect> expected_rects{
        {160, 436, 548, 126}, {732, 436, 548, 126}, {160, 586, 548, 126}, {732, 586, 548, 126}};
    ASSERT_EQ(game.option_rects, expected_rects);
    const auto& options = game.level_manager.get_current_trial().options;
    for (std::size_t i = 0; i < expected_rects.size(); ++i) {
        const Rect& rect = expected_rects[i];
        SCOPED_TRACE("option " + std::to_string(i));
        for (int k = 0; k < 3; ++k) {
            EXPECT_PIXEL(screen, rect.x + k, rect.centery(), COLORS.PANEL_BORDER);
            EXPECT_PIXEL(screen, rect.right() - 1 - k, rect.centery(), COLORS.PANEL_BORDER);
        }
        EXPECT_PIXEL(screen, rect.x + 3, rect.centery(), COLORS.WHITE);
        EXPECT_PIXEL(screen, rect.x + 4, rect.y + 4, COLORS.BACKGROUND);  // radius 18
        EXPECT_TRUE(
            same_box(ink_on_screen(screen, rect.inflate(-8, -8), COLORS.WHITE, COLORS.BLACK),
                     expected_ink(game.ui_renderer.font_medium.get(), options[i], Anchor::center,
                                  rect.center())));
    }
    // The ring Rect(154, 430, 560, 138): a band from 6 to 2 pixels outside option 0, the
    // 2 pixels next to the button untouched.
    const Rect& first = expected_rects[0];
    for (int k = 3; k <= 6; ++k) {
        EXPECT_PIXEL(screen, first.x - k, first.centery(), COLORS.ACCENT);
        EXPECT_PIXEL(screen, first.right() - 1 + k, first.centery(), COLORS.ACCENT);
        EXPECT_PIXEL(screen, first.centerx(), first.y - k, COLORS.ACCENT);
        EXPECT_PIXEL(screen, first.centerx(), first.bottom() - 1 + k, COLORS.ACCENT);
    }
    for (int k : {1, 2, 7}) {
        EXPECT_PIXEL(screen, first.x - k, first.centery(), COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, first.right() - 1 + k, first.centery(), COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, first.centerx(), first.y - k, COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, first.centerx(), first.bottom() - 1 + k, COLORS.BACKGROUND);
    }
    EXPECT_PIXEL(screen, 154, 430, COLORS.BACKGROUND);
    // Only option 0 has a ring.
    EXPECT_PIXEL(screen, 732 - 4, 499, COLORS.BACKGROUND);

    press(game, SDLK_RIGHT);
    EXPECT_PIXEL(game.screen(), 160 - 4, 499, COLORS.BACKGROUND);
    EXPECT_PIXEL(game.screen(), 732 - 4, 499, COLORS.ACCENT);
    EXPECT_PIXEL(game.screen(), 1279 + 4, 499, COLORS.ACCENT);
}

TEST_F(PlayScreens, DesktopAddsNoTextBlocks) {
    EXPECT_TRUE(game._build_web_content_blocks().empty()) << "medicine list";
    to_question();
    EXPECT_TRUE(game._build_web_content_blocks().empty()) << "question";
}

TEST_F(PlayScreens, MedicineListLinesFitTheirRectangles) {
    // Level 1 lists two medicines (four lines), level 20 four (six lines): both fit with a
    // line step of 82 and letters of 49 at 1440 x 900.
    for (int level : {0, byeorisom::TOTAL_LEVELS - 1}) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        game.start_level(level);
        game.frame();
        ASSERT_TRUE(game.level_study_active());
        SDL_Surface* screen = game.screen();
        const byeorisom::StudyScreen& study = game.study_screens[0];

        // The board Rect(160, 130, 1120, 660).
        EXPECT_PIXEL(screen, 159, 460, COLORS.BACKGROUND);
        EXPECT_PIXEL(screen, 161, 460, COLORS.PANEL_BORDER);
        EXPECT_PIXEL(screen, 162, 460, COLORS.WHITE);
        EXPECT_PIXEL(screen, 720, 789, COLORS.PANEL_BORDER);
        EXPECT_PIXEL(screen, 720, 787, COLORS.WHITE);
        EXPECT_PIXEL(screen, 720, 790, COLORS.BACKGROUND);

        const Rect title_rect{184, 156, 1072, 78};
        EXPECT_TRUE(
            same_box(ink_on_screen(screen, title_rect, COLORS.WHITE, COLORS.BLACK),
                     centred_line_ink(game.ui_renderer.font_medium.get(), study.title, title_rect)))
            << "title";
        byeorisom::FontPtr line_font = byeorisom::load_ui_font(49);
        ASSERT_TRUE(study.lines.size() == 4u + (level > 0 ? 2 : 0));
        for (std::size_t i = 0; i < study.lines.size(); ++i) {
            const Rect line_rect{190, 244 + 82 * static_cast<int>(i), 1060, 82};
            EXPECT_TRUE(same_box(ink_on_screen(screen, line_rect, COLORS.WHITE, COLORS.BLACK),
                                 centred_line_ink(line_font.get(), study.lines[i], line_rect)))
                << "line " << i << " \"" << study.lines[i] << "\"";
        }
        const Rect hint_rect{160, 806, 1120, 61};
        EXPECT_TRUE(
            same_box(ink_on_screen(screen, hint_rect, COLORS.BACKGROUND, COLORS.BLACK),
                     centred_line_ink(game.ui_renderer.font_small.get(),
                                      std::string(game.language_manager.get_text("study_continue")),
                                      hint_rect)))
            << "hint";
    }
}

// Every screen, reached by playing.
struct Screen {
    const char* name;
    std::function<void(byeorisom::Game&)> reach;
    GameState state;
};

const std::vector<Screen>& every_screen() {
    static const std::vector<Screen> screens{
        {"menu", [](byeorisom::Game&) {}, GameState::menu},
        {"medicine list", [](byeorisom::Game& g) { press(g, SDLK_SPACE); }, GameState::playing},
        {"question",
         [](byeorisom::Game& g) {
             press(g, SDLK_SPACE);
             press(g, SDLK_SPACE);
         },
         GameState::playing},
        {"answer toast",
         [](byeorisom::Game& g) {
             press(g, SDLK_SPACE);
             press(g, SDLK_SPACE);
             press(g, SDLK_SPACE);
         },
         GameState::feedback},
        {"level summary",
         [](byeorisom::Game& g) {
             press(g, SDLK_SPACE);
             frame_probe::play_level(g);
         },
         GameState::level_complete},
        {"final summary",
         [](byeorisom::Game& g) {
             press(g, SDLK_SPACE);
             g.start_level(byeorisom::TOTAL_LEVELS - 1);
             frame_probe::play_level(g);
         },
         GameState::game_complete},
        {"guide", [](byeorisom::Game& g) { press(g, SDLK_i); }, GameState::license},
    };
    return screens;
}

TEST(Resize, EveryScreenKeepsItsStartUpLayout) {
    for (const Screen& screen : every_screen()) {
        SCOPED_TRACE(screen.name);
        TestGame test_game;
        byeorisom::Game& game = test_game.game;
        game.frame();
        screen.reach(game);
        ASSERT_EQ(game.state, screen.state);
        for (const auto& [w, h] : {std::pair{800, 500}, std::pair{1800, 1100}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            SDL_SetWindowSize(game.window(), w, h);
            ASSERT_TRUE(game.frame());
            SDL_Surface* surface = game.screen();
            ASSERT_EQ(surface->w, w);
            ASSERT_EQ(surface->h, h);
            if (w < 1440) {
                continue;  // drawn clipped; surviving is what counts
            }
            // Nothing beyond the start-up size but the background.
            EXPECT_PIXEL(surface, 1600, 1000, COLORS.BACKGROUND);
            EXPECT_PIXEL(surface, 1439 + 50, 450, COLORS.BACKGROUND);
            switch (screen.state) {
                case GameState::playing:
                case GameState::feedback:
                    // The board still starts at x 160 and the top bar ends at x 1420.
                    EXPECT_PIXEL(surface, 159, 300, COLORS.BACKGROUND);
                    EXPECT_PIXEL(surface, 160, 300, COLORS.PANEL_BORDER);
                    EXPECT_PIXEL(surface, 1419, 64, COLORS.PANEL_BORDER);
                    EXPECT_PIXEL(surface, 1420, 64, COLORS.BACKGROUND);
                    break;
                case GameState::level_complete:
                case GameState::game_complete:
                    // The overlay covers 1440 x 900 only.
                    EXPECT_NE(pixel(surface, 1439, 899), COLORS.BACKGROUND);
                    EXPECT_PIXEL(surface, 1440, 899, COLORS.BACKGROUND);
                    break;
                case GameState::menu:
                case GameState::license: {
                    // The title, centred on x 720 as before (menu y 120, guide y 54).
                    const Rect band =
                        screen.state == GameState::menu ? Rect{0, 60, w, 100} : Rect{0, 0, w, 100};
                    const InkBox title =
                        ink_on_screen(surface, band, COLORS.BACKGROUND, COLORS.BLACK);
                    ASSERT_TRUE(title.found);
                    EXPECT_NEAR(title.centerx(), 720, 4);
                    break;
                }
            }
        }
        // Playing on after the resizes still works.
        game.frame();
    }
}

}  // namespace
