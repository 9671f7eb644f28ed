// A player's own medicine list: the medicines the levels draw from instead of the built-in
// table, and the one set of rules every side (game, records server, page) checks it by.
// Reading the list from a file or the page belongs to its callers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace byeorisom {

struct PersonalMedicine {
    std::string name;
    std::string time;  // one of TIMES
    std::string rule;  // one of RELATIONS
};

// Longest name, in characters (Unicode code points), and the list's smallest and largest
// size when one is set.
inline constexpr int MEDICINE_NAME_MAX_CHARACTERS = 12;
inline constexpr int MEDICINE_LIST_MIN = 2;
inline constexpr int MEDICINE_LIST_MAX = 8;

// The characters a name may hold, as ranges of code points: Hangul syllables, Latin
// letters, digits, the space and ( ) - · (enough for any medicine's name, and nothing that
// could act as markup, a field separator or a control).
struct CodePointRange {
    char32_t first = 0;
    char32_t last = 0;
};
inline constexpr std::array<CodePointRange, 8> MEDICINE_NAME_CHARACTERS{{
    {0xAC00, 0xD7A3},
    {U'a', U'z'},
    {U'A', U'Z'},
    {U'0', U'9'},
    {U' ', U' '},
    {U'(', U')'},
    {U'-', U'-'},
    {0x00B7, 0x00B7},
}};

// The Korean reason for each way a list breaks the rules. A reason stands after the row's
// number and MEDICINE_ROW_WORD; same_name after the earlier row's number. The game's file
// check and the records server speak to staff (합니다체, MEDICINE_REASONS); the page's
// 내 약 목록 speaks to the resident (해요체, MEDICINE_REASONS_TO_RESIDENTS).
struct MedicineReasons {
    std::string_view too_many;
    std::string_view too_few;
    std::string_view unreadable;
    std::string_view no_name;
    std::string_view too_long;
    std::string_view bad_character;
    std::string_view bad_time;
    std::string_view bad_rule;
    std::string_view same_name;
};
inline constexpr MedicineReasons MEDICINE_REASONS{
    "약은 8개까지 정할 수 있습니다.",
    "약은 2개 이상 있어야 합니다. 한 가지를 더 적어 주세요.",
    "약 이름에 읽을 수 없는 글자가 있습니다.",
    "약 이름을 적어 주세요.",
    "약 이름은 12자까지 쓸 수 있습니다.",
    "약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있습니다.",
    "때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요.",
    "규칙은 식전, 식후, 자기 전 가운데 하나를 골라 주세요.",
    "번째 약과 이름이 같습니다. 이름을 다르게 적어 주세요.",
};
inline constexpr MedicineReasons MEDICINE_REASONS_TO_RESIDENTS{
    "약은 8가지까지 정할 수 있어요.",
    "약은 2가지 이상 있어야 해요. 한 가지를 더 적어 주세요.",
    "약 이름에 읽을 수 없는 글자가 있어요.",
    "약 이름을 적어 주세요.",
    "약 이름은 12자까지 쓸 수 있어요.",
    "약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요.",
    "먹는 때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요.",
    "규칙은 식전, 식후, 자기 전 가운데 하나를 골라 주세요.",
    "번째 약과 이름이 같아요. 이름을 다르게 적어 주세요.",
};
inline constexpr std::string_view MEDICINE_ROW_WORD = "번째 약: ";

// The text without the spaces, tabs and line breaks around it.
std::string trimmed(std::string_view text);

// The list with every field trimmed: the form that is checked, stored and played.
std::vector<PersonalMedicine> trimmed_list(const std::vector<PersonalMedicine>& list);

// Why a list cannot be used: the 1-based row at fault and the Korean reason, without the row.
struct MedicineListFault {
    int row = 0;
    std::string reason;
};

// The first fault of the list by the rules below, or nothing when it can be used.
std::optional<MedicineListFault> medicine_list_fault(const std::vector<PersonalMedicine>& list);

// Why one medicine's name (already trimmed) breaks the name rules below, in Korean; empty
// when it keeps them. The records server checks the names in answer records by it.
std::string medicine_name_problem(std::string_view name);

// The reason (Korean, naming the 1-based row) the list cannot be used; empty when it can.
// 0 entries = no list (the built-in table); otherwise 2..8 entries; name trimmed, 1..12
// characters of Hangul, Latin letters, digits, spaces and ()-·, unique; time one of
// 아침/낮/저녁/밤; rule one of 식전/식후/자기 전.
std::string medicine_list_problem(const std::vector<PersonalMedicine>& list);

}  // namespace byeorisom
