// Tests of the rules a personal medicine list is checked by: which lists may be played,
// and for the rest, which row the Korean reason names. Hostile names (markup, separators,
// controls, broken UTF-8, very long text) must all be refused.
#include "medicine_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace byeorisom {
namespace {

// Feeds tables of lists to medicine_list_problem and compares the whole text it returns: an empty
// string for a list that may be played, otherwise a Korean sentence opening with the 1-based
// number of the row at fault. The cases built by with_second put the row under test behind the
// good BLOOD row, which is why their reasons begin with 2번째 약. The last test checks trimmed and
// trimmed_list directly, because the accepted spaces and the duplicate found after trimming rest
// on the same rule.
const PersonalMedicine BLOOD = {"혈압약", "아침", "식후"};
const PersonalMedicine SUGAR = {"당뇨약", "저녁", "식전"};

// A list of a good first row, then `row` as the second.
std::vector<PersonalMedicine> with_second(PersonalMedicine row) {
    // BLOOD keeps the list at the two-row minimum without a fault of its own, so a refusal must
    // come from the second row. Passing BLOOD as that row as well makes the duplicate-name case.
    return {BLOOD, std::move(row)};
}

// Counts copies of the text, not bytes: repeated("가", 12) is 12 characters but 36 bytes of UTF-8.
std::string repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST(MedicineList, AcceptsListsThatCanBePlayed) {
    struct Case {
        const char* what;
        std::vector<PersonalMedicine> list;
    };
    // Twelve Hangul characters take 36 bytes and twelve Latin letters take 12, and both pass, so
    // the length limit counts characters. The eight-row list is the upper bound, and its rows
    // between them use each of the four times and three rules.
    const Case cases[] = {
        {"no list: the built-in table", {}},
        {"two rows", {BLOOD, SUGAR}},
        {"eight rows",
         {{"가", "아침", "식전"},
          {"나", "낮", "식후"},
          {"다", "저녁", "자기 전"},
          {"라", "밤", "식전"},
          {"마", "아침", "식후"},
          {"바", "낮", "자기 전"},
          {"사", "저녁", "식전"},
          {"아", "밤", "식후"}}},
        {"every allowed sign", with_second({"Omega-3 (1g)", "낮", "식후"})},
        {"middle dot", with_second({"비타민·철분", "밤", "자기 전"})},
        {"twelve Hangul characters", with_second({repeated("가", 12), "밤", "식전"})},
        {"twelve Latin letters", with_second({"Aspirinxxxxx", "밤", "식전"})},
        {"spaces and tabs around are trimmed",
         with_second({"  \t눈 영양제 \r\n", " 저녁 ", "식후 "})},
        {"a space inside makes another name",
         {{"혈압약", "아침", "식후"}, {"혈압 약", "아침", "식후"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(medicine_list_problem(c.list), "") << c.what;
    }
}

TEST(MedicineList, NamesTheRowAndTheReasonOfWhatItRefuses) {
    struct Case {
        const char* what;
        std::vector<PersonalMedicine> list;
        std::string reason;
    };
    const std::string bad_signs =
        "2번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있습니다.";
    const std::string too_long = "2번째 약: 약 이름은 12자까지 쓸 수 있습니다.";
    const std::string unreadable = "2번째 약: 약 이름에 읽을 수 없는 글자가 있습니다.";
    // The expected reasons also fix the order of the checks. Nine copies of BLOOD give the row
    // limit, not a repeated name, and the 28-character markup gives the length, not its signs; the
    // 8-character markup is what reaches the sign rule. A single row is reported as row 2, the one
    // still to be written. The nul case passes its length, 3 + 3 + 1 + 3 = 10 bytes, because a
    // string built from the bare literal would end at the nul.
    const Case cases[] = {
        {"one row only",
         {BLOOD},
         "2번째 약: 약은 2개 이상 있어야 합니다. 한 가지를 더 적어 주세요."},
        {"nine rows", std::vector<PersonalMedicine>(9, BLOOD),
         "9번째 약: 약은 8개까지 정할 수 있습니다."},
        {"empty name", with_second({"", "아침", "식후"}), "2번째 약: 약 이름을 적어 주세요."},
        {"only spaces", with_second({"   ", "아침", "식후"}), "2번째 약: 약 이름을 적어 주세요."},
        {"thirteen characters", with_second({repeated("가", 13), "아침", "식후"}), too_long},
        {"200 characters", with_second({repeated("a", 200), "아침", "식후"}), too_long},
        {"markup", with_second({"<img src=x onerror=alert(1)>", "아침", "식후"}), too_long},
        {"short markup", with_second({"<b>약</b>", "아침", "식후"}), bad_signs},
        {"comma", with_second({"혈압약,당뇨", "아침", "식후"}), bad_signs},
        {"double quote", with_second({"혈압\"약", "아침", "식후"}), bad_signs},
        {"single quote", with_second({"혈압'약", "아침", "식후"}), bad_signs},
        {"line break inside", with_second({"혈압\n약", "아침", "식후"}), bad_signs},
        {"control character", with_second({std::string("혈압\x01약"), "아침", "식후"}), bad_signs},
        {"nul inside", with_second({std::string("혈압\0약", 10), "아침", "식후"}), bad_signs},
        {"delete", with_second({"혈압\x7f", "아침", "식후"}), bad_signs},
        {"Hangul jamo alone", with_second({"ㅎㅎ", "아침", "식후"}), bad_signs},
        {"accented Latin letter", with_second({"Café", "아침", "식후"}), bad_signs},
        {"emoji", with_second({"약💊", "아침", "식후"}), bad_signs},
        {"right-to-left mark", with_second({"약\u200f", "아침", "식후"}), bad_signs},
        {"stray continuation byte", with_second({"약\x80", "아침", "식후"}), unreadable},
        {"cut-off sequence", with_second({"약\xea\xb0", "아침", "식후"}), unreadable},
        {"overlong slash", with_second({"\xc0\xaf", "아침", "식후"}), unreadable},
        {"encoded surrogate", with_second({"\xed\xa0\x80", "아침", "식후"}), unreadable},
        {"past U+10FFFF", with_second({"\xf4\x90\x80\x80", "아침", "식후"}), unreadable},
        {"Latin-1 byte", with_second({"caf\xe9", "아침", "식후"}), unreadable},
        {"unknown time", with_second({"당뇨약", "새벽", "식후"}),
         "2번째 약: 때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요."},
        {"empty time", with_second({"당뇨약", "", "식후"}),
         "2번째 약: 때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요."},
        {"unknown rule", with_second({"당뇨약", "아침", "식간"}),
         "2번째 약: 규칙은 식전, 식후, 자기 전 가운데 하나를 골라 주세요."},
        {"rule without its space", with_second({"당뇨약", "아침", "자기전"}),
         "2번째 약: 규칙은 식전, 식후, 자기 전 가운데 하나를 골라 주세요."},
        {"same name twice", with_second(BLOOD),
         "2번째 약: 1번째 약과 이름이 같습니다. 이름을 다르게 적어 주세요."},
        {"same name once trimmed", with_second({" 혈압약 ", "밤", "식전"}),
         "2번째 약: 1번째 약과 이름이 같습니다. 이름을 다르게 적어 주세요."},
        {"the first bad row is named",
         {BLOOD, SUGAR, {"<", "밤", "식전"}, {"", "밤", "식전"}},
         "3번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있습니다."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(medicine_list_problem(c.list), c.reason) << c.what;
    }
}

TEST(MedicineList, TrimsOnlyTheEnds) {
    EXPECT_EQ(trimmed(" \t 눈 영양제\r\n"), "눈 영양제");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmed(""), "");
    // The space inside 자기 전 has to survive trimming, since the spelling without it is refused as
    // an unknown rule.
    const auto list = trimmed_list({{" 혈압약", "아침 ", " 자기 전 "}});
    // Stops the test here on a wrong size, so that list[0] is not read from an empty list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "혈압약");
    EXPECT_EQ(list[0].time, "아침");
    EXPECT_EQ(list[0].rule, "자기 전");
}

}  // namespace
}  // namespace byeorisom
