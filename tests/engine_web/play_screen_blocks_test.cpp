// The browser build's play screens: their texts become positioned blocks for the page
// (the question frame of the worked example, the medicine list's title, lines and hint)
// while the canvas keeps only the board and bare buttons.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/frame_probe.hpp"
#include "web_dom_overlay.hpp"

namespace {

using byeorisom::COLORS;
using byeorisom::GameState;
using byeorisom::Rect;
using byeorisom::StyleValue;
using byeorisom::WebContentBlock;
using frame_probe::press;
using frame_probe::TestGame;

// A page that is always there and keeps what it was handed.
class RecordingPage : public byeorisom::HostPage {
  public:
    // Texts pile up in the order they were handed over and nothing here clears them, so back() is
    // the state of the latest screen that offered one.
    std::vector<std::string> offered;
    std::optional<byeorisom::CanvasMetrics> canvas_metrics() override { return std::nullopt; }
    bool has_bridge() override { return true; }
    bool focus_canvas() override { return true; }
    std::optional<std::string> consume_action() override { return std::nullopt; }
    bool set_state(const std::string& json_text) override {
        offered.push_back(json_text);
        return true;
    }
};

// An ordered list of pairs rather than a map: the page's JSON writes these keys in the same
// sequence. The callers differ only in size and weight, 49 and 800 for prompt, title and lines, 34
// and 700 for the hint.
std::vector<std::pair<std::string, StyleValue>> text_style(int size, int weight) {
    return {{"fontSize", size}, {"fontWeight", weight}, {"color", std::string("#323632")},
            {"paddingX", 16},   {"paddingY", 10},       {"lineHeight", 1.25}};
}

// Leaves each test on level 1's medicine list with the overlay already on, so a test needs one
// more Space to reach a question.
class PlayScreenBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure anywhere in SetUp makes gtest skip the test's body, so the tests can
        // rely on the study screen being up.
        ASSERT_TRUE(byeorisom::IS_WEB_PLATFORM);
        byeorisom::apply_web_dom_overlay(game, "vantel_55");
        game.frame();
        press(game, SDLK_SPACE);  // a new game: level 1's medicine list
        ASSERT_TRUE(game.level_study_active());
    }

    RecordingPage page;
    // Declared after page because it takes page's address: members are built in this order and
    // destroyed in reverse, so the page outlives the game.
    TestGame test_game{7, &page};
    byeorisom::Game& game = test_game.game;
};

TEST_F(PlayScreenBlocks, QuestionFrameIsTheWorkedExample) {
    press(game, SDLK_SPACE);  // the first question
    // The question planted below has four answers, so the screen it goes into must already show
    // four buttons.
    ASSERT_EQ(game.option_rects.size(), 4u);
    // Level 1, question 2 of 5, one right answer so far, this question and these options.
    auto& levels = game.level_manager;
    byeorisom::Trial trial;
    trial.prompt = "혈압약은 언제 드시나요?";
    trial.answer = "아침";
    trial.options = {"아침", "낮", "저녁", "밤"};
    trial.correct_index = 0;
    // Trials are counted from 0, so index 1 is what the top line shows as 2 / 5. Planting the
    // trial keeps the expected texts independent of what the game drew.
    levels.trials[1] = trial;
    levels.current_trial_index = 1;
    levels.score = 1;
    // The last press offered the state of the drawn question; this frame hands the page the
    // planted one.
    game.frame();

    const std::vector<WebContentBlock> blocks = game._build_web_content_blocks();
    ASSERT_EQ(blocks.size(), 5u);
    // Answers get tighter padding and line height than the prompt, 14, 8 and 1.15 against 16, 10
    // and 1.25.
    const std::vector<std::pair<std::string, StyleValue>> option_style{
        {"fontSize", 49}, {"fontWeight", 800}, {"color", std::string("#323632")},
        {"paddingX", 14}, {"paddingY", 8},     {"lineHeight", 1.15}};
    // The prompt comes first, then the answers row by row. The columns start at 160 and 732, since
    // 160 + 548 leaves a gap of 24; the rows start at 436 and 586, since 436 + 126 leaves the same
    // gap.
    const std::vector<WebContentBlock> expected{
        {188, 158, 1064, 224, trial.prompt, text_style(49, 800)},
        {160, 436, 548, 126, "아침", option_style},
        {732, 436, 548, 126, "낮", option_style},
        {160, 586, 548, 126, "저녁", option_style},
        {732, 586, 548, 126, "밤", option_style},
    };
    EXPECT_EQ(blocks, expected);

    // In raw strings the backslashes stay as they are, so each Korean syllable counts as six ASCII
    // characters. The comparison is exact, down to key order and the blanks after colons and
    // commas.
    const std::string example =
        R"({"menuVisible": false, "hudVisible": true, "modalVisible": false, "blockPointer": false, )"
        R"("leftLines": ["\ub2e8\uacc4 1", "\ubb38\ud56d 2 / 5"], "rightLines": ["\uc810\uc218 1"], )"
        R"("centerLine": "\uc54c\ub9de\uc740 \uac83\uc744 \uace8\ub77c \uc8fc\uc138\uc694.", )"
        R"("contentBlocks": [)"
        R"({"x": 188, "y": 158, "w": 1064, "h": 224, "text": "\ud608\uc555\uc57d\uc740 \uc5b8\uc81c \ub4dc\uc2dc\ub098\uc694?", "fontSize": 49, "fontWeight": 800, "color": "#323632", "paddingX": 16, "paddingY": 10, "lineHeight": 1.25}, )"
        R"({"x": 160, "y": 436, "w": 548, "h": 126, "text": "\uc544\uce68", "fontSize": 49, "fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}, )"
        R"({"x": 732, "y": 436, "w": 548, "h": 126, "text": "\ub0ae", "fontSize": 49, "fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}, )"
        R"({"x": 160, "y": 586, "w": 548, "h": 126, "text": "\uc800\ub141", "fontSize": 49, "fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}, )"
        R"({"x": 732, "y": 586, "w": 548, "h": 126, "text": "\ubc24", "fontSize": 49, "fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, "lineHeight": 1.15}], )"
        R"("toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", "modalLines": [], )"
        R"("primaryAction": "", "primaryLabel": "", "secondaryAction": "", "secondaryLabel": "", )"
        R"("ringedOption": 0})";
    // Checks the literal above, not the game: a slip in typing it shows here before the
    // comparison.
    ASSERT_EQ(example.size(), 1373u);
    ASSERT_FALSE(page.offered.empty());
    EXPECT_EQ(page.offered.back(), example);
}

TEST_F(PlayScreenBlocks, CanvasKeepsBoardAndBareButtonsOnly) {
    press(game, SDLK_SPACE);
    SDL_Surface* screen = game.screen();
    // Board and buttons are drawn...
    EXPECT_PIXEL(screen, 160, 270, COLORS.PANEL_BORDER);
    // Row 499 is half-way down the first button, 436 + 63. Its border lies at x 160, and the ring
    // round the selected answer shows four pixels further left.
    EXPECT_PIXEL(screen, 160, 499, COLORS.PANEL_BORDER);
    EXPECT_PIXEL(screen, 156, 499, COLORS.ACCENT);
    // ...but no prompt, no label, and no top bar: the page shows those.
    std::vector<Rect> bare = game.option_rects;
    // bare is a copy, so shrinking its rects leaves the game's own untouched. The prompt's rect
    // joins after this loop and is checked at full size.
    for (Rect& rect : bare) {
        rect = rect.inflate(-24, -24);  // clear of the rounded corners
    }
    bare.push_back(game.prompt_rect);
    for (const Rect& rect : bare) {
        for (int y = rect.y; y < rect.bottom(); ++y) {
            for (int x = rect.x; x < rect.right(); ++x) {
                // ASSERT stops at the first wrong pixel; EXPECT could report tens of thousands for
                // a single button.
                ASSERT_EQ(frame_probe::pixel(screen, x, y), COLORS.WHITE)
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_PIXEL(screen, 21, 64, COLORS.BACKGROUND);
}

TEST_F(PlayScreenBlocks, MedicineListBlocksAreTitleNonEmptyLinesAndHint) {
    // The first and the last level stand for the rest; start_level counts from 0, hence the + 1 in
    // the trace.
    for (int level : {0, byeorisom::TOTAL_LEVELS - 1}) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        game.start_level(level);
        game.frame();
        const byeorisom::StudyScreen& study = game.study_screens[0];
        std::vector<WebContentBlock> expected{
            {184, 156, 1072, 78, study.title, text_style(49, 800)}};
        for (std::size_t i = 0; i < study.lines.size(); ++i) {
            // An empty line takes its place but makes no block.
            if (!study.lines[i].empty()) {
                expected.push_back({190, 244 + 82 * static_cast<int>(i), 1060, 82, study.lines[i],
                                    text_style(49, 800)});
            }
        }
        expected.push_back({160, 806, 1120, 61,
                            std::string(game.language_manager.get_text("study_continue")),
                            text_style(34, 700)});
        EXPECT_EQ(game._build_web_content_blocks(), expected);
        // Nothing of these texts on the canvas: the board is bare white inside.
        EXPECT_TRUE(frame_probe::ink_on_screen(game.screen(), {170, 140, 1100, 640}, COLORS.WHITE,
                                               COLORS.BLACK)
                        .found == false);
    }
}

}  // namespace
