// Fuzzes the two ways a player's medicine list comes from outside, the caregiver's CSV file
// and the page's JSON text. Whatever the bytes: a list either is refused with a reason that
// is well-formed UTF-8 and echoes nothing of the input's markup or separators, or it holds
// 2 to 8 names of the allowed characters only, which the levels then play without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "levels.hpp"
#include "medicine_sources.hpp"

namespace {

using byeorisom::PersonalMedicine;

bool allowed_name(std::string_view name) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size(); ++count) {
        char32_t code = 0;
        const std::size_t length = byeorisom::fuzz::utf8_sequence(name, i, code);
        if (length == 0) {
            return false;
        }
        const bool allowed = (code >= 0xAC00 && code <= 0xD7A3) || (code >= U'a' && code <= U'z') ||
                             (code >= U'A' && code <= U'Z') || (code >= U'0' && code <= U'9') ||
                             code == U' ' || code == U'(' || code == U')' || code == U'-' ||
                             code == 0x00B7;
        if (!allowed) {
            return false;
        }
        i += length;
    }
    return count >= 1 && count <= 12 && name.front() != ' ' && name.back() != ' ';
}

void check_playable(const std::vector<PersonalMedicine>& list) {
    FUZZ_CHECK(list.size() >= 2 && list.size() <= 8, "a usable list holds 2 to 8 medicines");
    for (const PersonalMedicine& medicine : list) {
        FUZZ_CHECK(allowed_name(medicine.name), "a usable name has only the allowed characters");
    }
    byeorisom::LevelManager manager(1);
    FUZZ_CHECK(manager.use_medicines(list), "a usable list is taken by the levels");
    for (int index : {0, 7, 14}) {
        manager.start_level(index);
        FUZZ_CHECK(!manager.plan.empty() && manager.trials.size() == 5, "a level is built");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const byeorisom::MedicineFile file = byeorisom::medicines_from_csv(text);
    if (file.problem.empty()) {
        check_playable(file.list);
    } else {
        FUZZ_CHECK(file.list.empty(), "a refused file gives no list");
        FUZZ_CHECK(byeorisom::fuzz::valid_utf8(file.problem), "the reason is well-formed UTF-8");
        FUZZ_CHECK(file.problem.find_first_of("<>\"'\r\n") == std::string::npos,
                   "the reason echoes no markup, quote or line break");
    }

    if (const auto list = byeorisom::medicines_from_json(text)) {
        const std::string problem = byeorisom::medicine_list_problem(*list);
        if (problem.empty() && !list->empty()) {
            check_playable(byeorisom::trimmed_list(*list));
        } else if (!problem.empty()) {
            FUZZ_CHECK(byeorisom::fuzz::valid_utf8(problem), "the reason is well-formed UTF-8");
        }
    }
    return 0;
}
