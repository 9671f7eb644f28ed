// A player's own medicine list: the medicines the levels draw from instead of the built-in
// table, and the one set of rules every side (game, records server, page) checks it by.
// Reading the list from a file or the page belongs to its callers.
#pragma once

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
