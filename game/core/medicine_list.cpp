// The rules a personal medicine list must meet before the levels draw from it: its size,
// each name's characters (decoded as strict UTF-8, counted in code points), and the time and
// rule words the questions already use.
#include "medicine_list.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "constants.hpp"

namespace byeorisom {

namespace {

constexpr std::string_view SPACES = " \t\r\n\v\f";

// The code points of `text`, or nothing when it is not well-formed UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
std::optional<std::vector<char32_t>> decode_utf8(std::string_view text) {
    std::vector<char32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t point = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < static_cast<std::size_t>(length)) {
            return std::nullopt;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            point = (point << 6) | (next & 0x3F);
        }
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

bool allowed_in_name(char32_t point) {
    return std::any_of(
        MEDICINE_NAME_CHARACTERS.begin(), MEDICINE_NAME_CHARACTERS.end(),
        [point](CodePointRange range) { return point >= range.first && point <= range.last; });
}

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& words, std::string_view value) {
    return std::find(words.begin(), words.end(), value) != words.end();
}

MedicineListFault row_reason(std::size_t row, std::string reason) {
    return {static_cast<int>(row) + 1, std::move(reason)};
}

std::string name_problem(std::string_view name) {
    const auto points = decode_utf8(name);
    if (!points) {
        return std::string(MEDICINE_REASONS.unreadable);
    }
    if (points->empty()) {
        return std::string(MEDICINE_REASONS.no_name);
    }
    if (points->size() > static_cast<std::size_t>(MEDICINE_NAME_MAX_CHARACTERS)) {
        return std::string(MEDICINE_REASONS.too_long);
    }
    if (!std::all_of(points->begin(), points->end(), allowed_in_name)) {
        return std::string(MEDICINE_REASONS.bad_character);
    }
    return "";
}

}  // namespace

std::string medicine_name_problem(std::string_view name) {
    return name_problem(name);
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(SPACES);
    if (first == std::string_view::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(SPACES);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<PersonalMedicine> trimmed_list(const std::vector<PersonalMedicine>& list) {
    std::vector<PersonalMedicine> result;
    result.reserve(list.size());
    for (const PersonalMedicine& medicine : list) {
        result.push_back({trimmed(medicine.name), trimmed(medicine.time), trimmed(medicine.rule)});
    }
    return result;
}

std::optional<MedicineListFault> medicine_list_fault(const std::vector<PersonalMedicine>& list) {
    if (list.size() > static_cast<std::size_t>(MEDICINE_LIST_MAX)) {
        return row_reason(MEDICINE_LIST_MAX, std::string(MEDICINE_REASONS.too_many));
    }
    const std::vector<PersonalMedicine> rows = trimmed_list(list);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const PersonalMedicine& medicine = rows[row];
        if (std::string problem = name_problem(medicine.name); !problem.empty()) {
            return row_reason(row, std::move(problem));
        }
        if (!one_of(TIMES, medicine.time)) {
            return row_reason(row, std::string(MEDICINE_REASONS.bad_time));
        }
        if (!one_of(RELATIONS, medicine.rule)) {
            return row_reason(row, std::string(MEDICINE_REASONS.bad_rule));
        }
        for (std::size_t earlier = 0; earlier < row; ++earlier) {
            if (rows[earlier].name == medicine.name) {
                return row_reason(
                    row, std::to_string(earlier + 1) + std::string(MEDICINE_REASONS.same_name));
            }
        }
    }
    if (!rows.empty() && rows.size() < static_cast<std::size_t>(MEDICINE_LIST_MIN)) {
        return row_reason(MEDICINE_LIST_MIN - 1, std::string(MEDICINE_REASONS.too_few));
    }
    return std::nullopt;
}

std::string medicine_list_problem(const std::vector<PersonalMedicine>& list) {
    const auto fault = medicine_list_fault(list);
    return fault ? std::to_string(fault->row) + std::string(MEDICINE_ROW_WORD) + fault->reason
                 : std::string();
}

}  // namespace byeorisom
