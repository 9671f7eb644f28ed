// Tests of the texts the player reads: the keyed table byte for byte, the fallback for
// an unknown key, the title and subtitle, and the line structure of the game guide.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "language.hpp"

namespace byeorisom {
namespace {

struct TextRow {
    std::string_view key;
    std::string_view text;
};

// Written out here on purpose: a changed letter, space or dot in the game must show.
const TextRow EXPECTED_ROWS[] = {
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", "약을 언제 어떻게 드시는지 기억해 보세요."},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"study_hint", "연구 힌트"},
    {"paper_basis", "복약 관리\u00b7할 일 기억 훈련 \u00b7 관련 연구를 참고했습니다"},
    {"study_now", "복약 규칙을 외워 두세요."},
    {"study_continue", "다 보셨으면 화면을 누르거나 스페이스를 누르세요."},
    {"complete", "단계를 마쳤습니다."},
    {"all_complete", "모든 단계를 마쳤습니다."},
    {"next_level", "화면을 누르면 다음 단계로 갑니다."},
    {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
    {"press_i", "I: 게임 안내"},
    {"license_title", "게임 안내"},
    {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    {"pick_answer", "알맞은 것을 골라 주세요."},
    {"correct", "맞았습니다."},
    {"wrong", "규칙을 다시 떠올려 보세요."},
    {"level_score", "이번 단계 점수"},
    {"total_score", "전체 점수"},
};

const std::vector<std::string_view> EXPECTED_GUIDE_LINES = {
    "벼리솜 안내",
    "",
    "연구 힌트",
    "- '식사 뒤에', '자기 전에'처럼 어떤 일이 생기면 그때 할 일을 떠올리는 것을",
    "  전망기억이라고 합니다.",
    "- 복약 관리는 안전과 직접 이어지는 생활 과제입니다.",
    "- 약 이름만이 아니라 '언제, 식전인지 식후인지'까지 함께 외우는 것이 중요합니다.",
    "",
    "조작 방법",
    "- 먼저 오늘 챙길 약과 복용 규칙을 보여 드립니다. 천천히 외워 보세요.",
    "- 다 보셨으면 화면을 누르거나 스페이스를 누르세요.",
    "- 그다음 약을 언제 어떻게 드시는지 물어봅니다.",
    "- 앞 단계는 '언제'만, 뒤 단계는 '언제 + 식전\u00b7식후'까지 맞춰야 합니다.",
    "",
    "이 게임에 나오는 약과 규칙은 훈련을 위해 지어낸 것입니다.",
    "실제 복약은 반드시 의사\u00b7약사의 안내를 따르십시오.",
    "",
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.",
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.",
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.",
};

// Splits at line feeds the way the guide screen does: no empty line after the last feed.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

TEST(TextTable, EveryRowInOrderByteForByte) {
    ASSERT_EQ(TRANSLATIONS.size(), std::size(EXPECTED_ROWS));
    for (std::size_t i = 0; i < TRANSLATIONS.size(); ++i) {
        EXPECT_EQ(TRANSLATIONS[i].first, EXPECTED_ROWS[i].key) << "row " << i;
        EXPECT_EQ(TRANSLATIONS[i].second, EXPECTED_ROWS[i].text) << "row " << i;
    }
}

TEST(TextTable, LookupGivesEachTextAndAnUnknownKeyItself) {
    const LanguageManager texts;
    for (const TextRow& row : EXPECTED_ROWS) {
        EXPECT_EQ(texts.get_text(row.key), row.text) << "key " << row.key;
    }
    const std::string_view unknown[] = {"no_such_key", "", "Level", "level ", "단계"};
    for (std::string_view key : unknown) {
        EXPECT_EQ(texts.get_text(key), key) << "key '" << key << "'";
    }
}

TEST(TextTable, TitleSubtitleAndLanguage) {
    const LanguageManager texts;
    EXPECT_EQ(texts.get_title(), "벼리솜");
    EXPECT_EQ(texts.get_subtitle(), "약을 언제 어떻게 드시는지 기억해 보세요.");
    EXPECT_EQ(texts.get_subtitle(), texts.get_text("controls"));
    EXPECT_EQ(texts.get_current_language(), "ko");
    EXPECT_EQ(texts.current_language, "ko");
}

TEST(GuideText, TwentyLinesEachEndedByALineFeed) {
    const std::string_view guide = LanguageManager{}.get_license_text();
    EXPECT_EQ(guide, LICENSE_TEXT);
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(guide.back(), '\n');
    EXPECT_NE(guide.substr(guide.size() - 2), "\n\n") << "an empty 21st line";

    const std::vector<std::string_view> lines = split_lines(guide);
    ASSERT_EQ(lines.size(), EXPECTED_GUIDE_LINES.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], EXPECTED_GUIDE_LINES[i]) << "line " << i + 1;
    }
    for (std::size_t number : {2, 8, 14, 17}) {
        EXPECT_TRUE(lines[number - 1].empty()) << "line " << number;
    }
    EXPECT_EQ(lines[4].substr(0, 2), "  ") << "line 5 keeps its two leading spaces";
    EXPECT_NE(lines[4][2], ' ') << "line 5 has exactly two";
}

TEST(GuideText, DotsAreMiddleDotsAndQuotesAreApostrophes) {
    const std::string_view middle_dot = "\xc2\xb7";
    const std::string guide(LICENSE_TEXT);
    std::size_t dots = 0;
    for (std::size_t at = guide.find(middle_dot); at != std::string::npos;
         at = guide.find(middle_dot, at + 1)) {
        ++dots;
    }
    EXPECT_EQ(dots, 2u);
    EXPECT_EQ(guide.find("\xe3\x83\xbb"), std::string::npos) << "a katakana middle dot";
    EXPECT_EQ(guide.find("\xe2\x80\x98"), std::string::npos) << "a typographic quote";

    const std::string basis(LanguageManager{}.get_text("paper_basis"));
    EXPECT_NE(basis.find("관리\xc2\xb7할"), std::string::npos) << "first dot, no spaces";
    EXPECT_NE(basis.find("훈련 \xc2\xb7 관련"), std::string::npos) << "second dot, spaced";
}

}  // namespace
}  // namespace byeorisom
