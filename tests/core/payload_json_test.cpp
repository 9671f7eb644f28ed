// Tests of the text forms the host page reads: JSON strings in pure ASCII with their
// escapes, reals in their shortest round-trip form, colour texts, a text block's members
// in the order its style was passed, and the typed frame's names and numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "web_payload.hpp"

namespace byeorisom {
namespace {

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonString, EscapesAndAsciiOnly) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        std::string_view json;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text 123", R"("plain text 123")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\path", R"("C:\\path")"},
        {"a/b", R"("a/b")"},  // the slash stays as it is
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"a\0b"sv, R"("a\u0000b")"},
        {"\x7f~", R"("\u007f~")"},  // delete is escaped, tilde is not
        {"단계", R"("\ub2e8\uacc4")"},
        {"\u00e9\u0080\u00b7", R"("\u00e9\u0080\u00b7")"},
        {"\uffff", R"("\uffff")"},
        {"\U0001F600", R"("\ud83d\ude00")"},  // beyond the first plane: a surrogate pair
        {"\U0010FFFF", R"("\udbff\udfff")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_string(c.text), c.json);
    }
}

TEST(JsonString, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string_view text;
        std::string_view json;
    };
    const Case cases[] = {
        {"a\xff"
         "b",
         R"("a\ufffdb")"},
        {"\x80", R"("\ufffd")"},              // a lone continuation byte
        {"a\xec\x95", R"("a\ufffd\ufffd")"},  // cut short at the end
        {"\xec\x95"
         "b",
         R"("\ufffd\ufffdb")"},                       // cut short before ASCII
        {"\xc0\xaf", R"("\ufffd\ufffd")"},            // an overlong slash
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate
    };
    for (const Case& c : cases) {
        const std::string got = json_string(c.text);
        EXPECT_EQ(got, c.json);
        for (char ch : got) {
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7f)
                << "byte " << int(static_cast<unsigned char>(ch)) << " in " << got;
        }
    }
}

TEST(JsonString, AppendsToWhatIsThere) {
    std::string out = "[";
    append_json_string(out, "x");
    EXPECT_EQ(out, "[\"x\"");
}

TEST(JsonReal, ShortestTextThatReadsBack) {
    struct Case {
        double value;
        std::string_view text;
    };
    const Case cases[] = {
        {1.25, "1.25"},
        {1.15, "1.15"},  // not 1.1499999999999999
        {0.1, "0.1"},
        {1e-7, "1e-07"},
        {123456789.0, "123456789"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {0.0, "0"},
    };
    for (const Case& c : cases) {
        const std::string got = json_real(c.value);
        EXPECT_EQ(got, c.text);
        EXPECT_EQ(std::strtod(got.c_str(), nullptr), c.value) << got << " does not read back";
    }
}

TEST(CssColor, HashAndTwoLowerCaseHexDigitsEach) {
    struct Case {
        Color color;
        std::string_view text;
    };
    const Case cases[] = {
        {{50, 54, 50}, "#323632"},
        {{255, 255, 255}, "#ffffff"},
        {{0, 0, 0}, "#000000"},
        {{10, 171, 12}, "#0aab0c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_css_color(c.color), c.text);
    }
}

TEST(PayloadJson, BlockStyleFollowsTheBaseFieldsInTheOrderPassed) {
    StatePayload payload;
    payload.hudVisible = true;
    payload.contentBlocks.push_back({1,
                                     2,
                                     3,
                                     4,
                                     "\"a\"",
                                     {{"color", std::string("#010203")},
                                      {"lineHeight", 0.5},
                                      {"fontSize", 20},
                                      {"bgColor", std::string("#ffffff")}}});
    const std::string json = payload_json(payload);
    const std::string block =
        R"({"x": 1, "y": 2, "w": 3, "h": 4, "text": "\"a\"", "color": "#010203", )"
        R"("lineHeight": 0.5, "fontSize": 20, "bgColor": "#ffffff"})";
    EXPECT_NE(json.find(R"("contentBlocks": [)" + block + "]"), std::string::npos) << json;
}

// The typed frame names the screen, and the toast's and dialog's kinds where they show.
TEST(FrameJson, NamesTheScreenToastAndDialog) {
    const auto view = [](ScreenKind screen, GameState state) {
        FrameView v;
        v.screen = screen;
        v.state = state;
        v.level_count = 20;
        return v;
    };
    FrameView study_panel = view(ScreenKind::question_study, GameState::playing);
    study_panel.level = 4;
    study_panel.question = 2;
    study_panel.question_count = 5;
    FrameView wrong = view(ScreenKind::feedback, GameState::feedback);
    wrong.toast = true;
    wrong.chosen_option = 3;
    wrong.correct_option = 1;
    FrameView right = wrong;
    right.toast_good = true;
    right.correct_option = 3;
    // 천천히 보기: the toast waits for 다음; a key was pressed, so the ring shows.
    right.toast_waits = true;
    right.keys_seen = true;
    FrameView ringed = view(ScreenKind::question, GameState::playing);
    ringed.options = {"아침", "낮", "저녁"};
    ringed.focus_index = 2;
    ringed.keys_seen = true;
    const std::string rest = R"("question": 0, "questionCount": 0, "level": 0, "levelCount": 20)";
    struct Case {
        FrameView view;
        std::string json;
    };
    const Case cases[] = {
        {view(ScreenKind::menu, GameState::menu),
         R"({"screen": "menu", "toastKind": null, "dialogKind": null, )" + rest +
             R"(, "chosenOption": -1, "ringedOption": -1, "correctOption": -1, "ringShown": false, "toastWaits": false})"},
        {study_panel,
         R"({"screen": "question_study", "toastKind": null, "dialogKind": null, "question": 2, )"
         R"("questionCount": 5, "level": 4, "levelCount": 20, "chosenOption": -1, "ringedOption": -1, "correctOption": -1, "ringShown": false, "toastWaits": false})"},
        {ringed,
         R"({"screen": "question", "toastKind": null, "dialogKind": null, )" + rest +
             R"(, "chosenOption": -1, "ringedOption": 2, "correctOption": -1, "ringShown": true, "toastWaits": false})"},
        {wrong,
         R"({"screen": "feedback", "toastKind": "bad", "dialogKind": null, )" + rest +
             R"(, "chosenOption": 3, "ringedOption": -1, "correctOption": 1, "ringShown": false, "toastWaits": false})"},
        {right,
         R"({"screen": "feedback", "toastKind": "good", "dialogKind": null, )" + rest +
             R"(, "chosenOption": 3, "ringedOption": -1, "correctOption": 3, "ringShown": true, "toastWaits": true})"},
        {view(ScreenKind::guide, GameState::license),
         R"({"screen": "guide", "toastKind": null, "dialogKind": "guide", )" + rest +
             R"(, "chosenOption": -1, "ringedOption": -1, "correctOption": -1, "ringShown": false, "toastWaits": false})"},
        {view(ScreenKind::level_complete, GameState::level_complete),
         R"({"screen": "level_complete", "toastKind": null, "dialogKind": "level_complete", )" +
             rest +
             R"(, "chosenOption": -1, "ringedOption": -1, "correctOption": -1, "ringShown": false, "toastWaits": false})"},
        {view(ScreenKind::game_complete, GameState::game_complete),
         R"({"screen": "game_complete", "toastKind": null, "dialogKind": "game_complete", )" +
             rest +
             R"(, "chosenOption": -1, "ringedOption": -1, "correctOption": -1, "ringShown": false, "toastWaits": false})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_json(c.view), c.json);
    }
}

}  // namespace
}  // namespace byeorisom
