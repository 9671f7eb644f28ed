// Tests of the state the browser build hands to its host page: the exact texts of a menu
// frame, a question frame and a final-summary frame, what each game state shows, the
// fallback dialogs, and the fixed texts of the three dialogs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_layout.hpp"
#include "constants.hpp"
#include "language.hpp"
#include "web_payload.hpp"

namespace byeorisom {
namespace {

using Style = std::vector<std::pair<std::string, StyleValue>>;

// The style the play screens give a centred text (the prompt) and an option label.
Style prompt_style() {
    return {{"fontSize", FONT_SIZE_MEDIUM()},
            {"fontWeight", 800},
            {"color", _css_color(COLORS.BLACK)},
            {"paddingX", 16},
            {"paddingY", 10},
            {"lineHeight", 1.25}};
}
Style option_style() {
    return {{"fontSize", FONT_SIZE_MEDIUM()},
            {"fontWeight", 800},
            {"color", _css_color(COLORS.BLACK)},
            {"paddingX", 14},
            {"paddingY", 8},
            {"lineHeight", 1.15}};
}

WebContentBlock block_at(const Rect& rect, std::string text, Style style) {
    return {rect.x, rect.y, rect.width, rect.height, std::move(text), std::move(style)};
}

void expect_same_dialog(const DialogRecord& got, const DialogRecord& expected) {
    EXPECT_EQ(got.modalKicker, expected.modalKicker);
    EXPECT_EQ(got.modalTitle, expected.modalTitle);
    EXPECT_EQ(got.modalBody, expected.modalBody);
    EXPECT_EQ(got.modalLines, expected.modalLines);
    EXPECT_EQ(got.primaryAction, expected.primaryAction);
    EXPECT_EQ(got.primaryLabel, expected.primaryLabel);
    EXPECT_EQ(got.secondaryAction, expected.secondaryAction);
    EXPECT_EQ(got.secondaryLabel, expected.secondaryLabel);
}

TEST(WebMetrics, TheBrowserIsAlways1440By900) {
    // A probe that would choose another size is not asked in the browser build.
    const DisplayMetrics& metrics = display_metrics([]() -> std::optional<ScreenSize> {
        return ScreenSize{1024, 768};
    });
    EXPECT_EQ(metrics.screen, (ScreenSize{1440, 900}));
    EXPECT_EQ(SCREEN_WIDTH(), 1440);
    EXPECT_EQ(SCREEN_HEIGHT(), 900);
    EXPECT_EQ(FONT_SIZE_LARGE(), 67);
    EXPECT_EQ(FONT_SIZE_MEDIUM(), 49);
    EXPECT_EQ(FONT_SIZE_SMALL(), 34);
    // The toast is capped at one second's worth of frames.
    EXPECT_EQ(FEEDBACK_FRAMES, 60);
}

TEST(PayloadText, MenuFrame) {
    const std::string json = payload_json(build_payload({}, GameState::menu, {}));
    const std::string expected =
        R"({"menuVisible": true, "hudVisible": false, "modalVisible": false, "blockPointer": true, )"
        R"("leftLines": [], "rightLines": [], "centerLine": "", "contentBlocks": [], )"
        R"("toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", )"
        R"("modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", )"
        R"("secondaryLabel": ""})";
    EXPECT_EQ(json, expected);
    EXPECT_EQ(json.size(), 336u);
}

TEST(PayloadText, QuestionFrame) {
    // Level 1, question 2 of 5, one correct so far, no feedback showing.
    const LanguageManager texts;
    const BoardLayout layout = layout_board(SCREEN_WIDTH(), SCREEN_HEIGHT(), 2, 4);
    OverlayCapture capture;
    capture.hud = HudRecord{{std::string(texts.get_text("level")) + " 1",
                             std::string(texts.get_text("question")) + " 2 / 5"},
                            std::string(texts.get_text("pick_answer")),
                            {std::string(texts.get_text("score")) + " 1"}};
    std::vector<WebContentBlock> blocks = {
        block_at(layout.prompt_rect, "혈압약은 언제 드시나요?", prompt_style())};
    const char* options[] = {"아침", "낮", "저녁", "밤"};
    for (int i = 0; i < 4; ++i) {
        blocks.push_back(block_at(layout.option_rects[i], options[i], option_style()));
    }

    const std::string json = payload_json(build_payload(capture, GameState::playing, blocks));
    const std::string expected =
        R"({"menuVisible": false, "hudVisible": true, "modalVisible": false, )"
        R"("blockPointer": false, "leftLines": ["\ub2e8\uacc4 1", "\ubb38\ud56d 2 / 5"], )"
        R"("rightLines": ["\uc810\uc218 1"], )"
        R"("centerLine": "\uc54c\ub9de\uc740 \uac83\uc744 \uace8\ub77c \uc8fc\uc138\uc694.", )"
        R"("contentBlocks": [)"
        R"({"x": 188, "y": 158, "w": 1064, "h": 224, )"
        R"("text": "\ud608\uc555\uc57d\uc740 \uc5b8\uc81c \ub4dc\uc2dc\ub098\uc694?", )"
        R"("fontSize": 49, "fontWeight": 800, "color": "#323632", "paddingX": 16, )"
        R"("paddingY": 10, "lineHeight": 1.25}, )"
        R"({"x": 160, "y": 436, "w": 548, "h": 126, "text": "\uc544\uce68", "fontSize": 49, )"
        R"("fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, )"
        R"("lineHeight": 1.15}, )"
        R"({"x": 732, "y": 436, "w": 548, "h": 126, "text": "\ub0ae", "fontSize": 49, )"
        R"("fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, )"
        R"("lineHeight": 1.15}, )"
        R"({"x": 160, "y": 586, "w": 548, "h": 126, "text": "\uc800\ub141", "fontSize": 49, )"
        R"("fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, )"
        R"("lineHeight": 1.15}, )"
        R"({"x": 732, "y": 586, "w": 548, "h": 126, "text": "\ubc24", "fontSize": 49, )"
        R"("fontWeight": 800, "color": "#323632", "paddingX": 14, "paddingY": 8, )"
        R"("lineHeight": 1.15}], )"
        R"("toastText": "", "modalKicker": "", "modalTitle": "", "modalBody": "", )"
        R"("modalLines": [], "primaryAction": "", "primaryLabel": "", "secondaryAction": "", )"
        R"("secondaryLabel": ""})";
    EXPECT_EQ(json, expected);
    EXPECT_EQ(json.size(), 1354u);
}

TEST(PayloadText, FinalSummaryFrame) {
    OverlayCapture capture;
    capture.modal = game_complete_dialog({"전체 점수 83 / 100"});
    const std::string json = payload_json(build_payload(capture, GameState::game_complete, {}));
    const std::string expected =
        R"({"menuVisible": false, "hudVisible": false, "modalVisible": true, )"
        R"("blockPointer": true, "leftLines": [], "rightLines": [], "centerLine": "", )"
        R"("contentBlocks": [], "toastText": "", "modalKicker": "COMPLETE", )"
        R"("modalTitle": "\ubaa8\ub4e0 \ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4", )"
        R"("modalBody": "\uba54\uc778\uc73c\ub85c \ub3cc\uc544\uac00\uba74 \ub2e4\uc2dc )"
        R"(\ucc98\uc74c\ubd80\ud130 \uc2dc\uc791\ud560 \uc218 \uc788\uc2b5\ub2c8\ub2e4.", )"
        R"("modalLines": ["\uc804\uccb4 \uc810\uc218 83 / 100"], "primaryAction": "menu", )"
        R"("primaryLabel": "\uba54\uc778\uc73c\ub85c", "secondaryAction": "", )"
        R"("secondaryLabel": ""})";
    EXPECT_EQ(json, expected);
}

TEST(Payload, WhatEachStateShows) {
    // One capture holding everything: each state keeps only what it shows.
    OverlayCapture capture;
    capture.hud = HudRecord{{"단계 1"}, "알맞은 것을 골라 주세요.", {"점수 0"}};
    capture.toast = "맞았습니다.";
    const std::vector<WebContentBlock> blocks = {
        block_at({188, 158, 1064, 224}, "질문", prompt_style())};

    struct Case {
        GameState state;
        bool menu, hud, modal, block_pointer;
        const char* kicker;  // of the dialog the state supplies when none was captured
    };
    const Case cases[] = {
        {GameState::menu, true, false, false, true, ""},
        {GameState::playing, false, true, false, false, ""},
        {GameState::feedback, false, true, false, false, ""},
        {GameState::level_complete, false, false, true, true, "ROUND CLEAR"},
        {GameState::game_complete, false, false, true, true, "COMPLETE"},
        {GameState::license, false, false, true, true, "GUIDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(state_name(c.state)));
        const StatePayload got = build_payload(capture, c.state, blocks);
        EXPECT_EQ(got.menuVisible, c.menu);
        EXPECT_EQ(got.hudVisible, c.hud);
        EXPECT_EQ(got.modalVisible, c.modal);
        EXPECT_EQ(got.blockPointer, c.block_pointer);
        // The top bar's lines pass whatever the state; the game captures them only in play.
        EXPECT_EQ(got.leftLines, capture.hud->left_lines);
        EXPECT_EQ(got.centerLine, capture.hud->center_line);
        EXPECT_EQ(got.rightLines, capture.hud->right_lines);
        // Blocks and toast only where the question screen shows.
        EXPECT_EQ(got.contentBlocks, c.hud ? blocks : std::vector<WebContentBlock>{});
        EXPECT_EQ(got.toastText, c.hud ? capture.toast : "");
        EXPECT_EQ(got.dialog.modalKicker, c.kicker);
        EXPECT_TRUE(got.dialog.modalLines.empty());
    }
}

TEST(Payload, FallbackDialogsCarryNoLines) {
    struct Case {
        GameState state;
        DialogRecord expected;
    };
    const Case cases[] = {
        {GameState::level_complete, level_complete_dialog({}, false)},
        {GameState::game_complete, game_complete_dialog({})},
        {GameState::license, guide_dialog()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(state_name(c.state)));
        expect_same_dialog(build_payload({}, c.state, {}).dialog, c.expected);
    }
}

TEST(Payload, CapturedDialogWinsAndShowsInAnyState) {
    OverlayCapture capture;
    capture.modal = level_complete_dialog({"3단계: 5문항 중 4개 정답"}, false);
    const StatePayload summary = build_payload(capture, GameState::level_complete, {});
    EXPECT_EQ(summary.dialog.modalLines, std::vector<std::string>{"3단계: 5문항 중 4개 정답"});
    EXPECT_TRUE(summary.leftLines.empty());
    EXPECT_FALSE(summary.hudVisible);

    // A dialog drawn over play still blocks the canvas.
    const StatePayload over_play = build_payload(capture, GameState::playing, {});
    EXPECT_TRUE(over_play.modalVisible);
    EXPECT_TRUE(over_play.blockPointer);
    EXPECT_TRUE(over_play.hudVisible);
}

TEST(Payload, ActiveStatesAreThePlayScreens) {
    EXPECT_TRUE(is_active_state(GameState::playing));
    EXPECT_TRUE(is_active_state(GameState::feedback));
    for (GameState state : {GameState::menu, GameState::level_complete, GameState::game_complete,
                            GameState::license}) {
        EXPECT_FALSE(is_active_state(state)) << state_name(state);
    }
}

TEST(Dialogs, FixedTextsOfEachDialog) {
    const std::vector<std::string> lines = {"요약 한 줄"};
    struct Case {
        const char* what;
        DialogRecord got;
        DialogRecord expected;
    };
    const Case cases[] = {
        {"level complete",
         level_complete_dialog(lines, false),
         {"ROUND CLEAR", "단계를 마쳤습니다",
          "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.", lines, "next", "다음 단계",
          "menu", "메인으로"}},
        {"level complete, last level",
         level_complete_dialog(lines, true),
         {"ROUND CLEAR", "마지막 단계를 마쳤습니다",
          "버튼이나 스페이스바로 마무리 화면으로 넘어갑니다.", lines, "next", "마무리 보기", "menu",
          "메인으로"}},
        {"game complete",
         game_complete_dialog(lines),
         {"COMPLETE", "모든 단계를 마쳤습니다",
          "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.", lines, "menu", "메인으로", "",
          ""}},
        {"guide",
         guide_dialog(),
         {"GUIDE",
          "게임 안내",
          "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.",
          {},
          "menu",
          "메인으로",
          "",
          ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_same_dialog(c.got, c.expected);
    }
}

}  // namespace
}  // namespace byeorisom
