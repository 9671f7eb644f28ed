// Where a personal medicine list comes from: the caregiver's small CSV file on the desktop
// (`name,time,rule`), and the page's JSON text in the browser. Both are outside input: they
// are read strictly and checked by the list's rules before the levels may use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "medicine_list.hpp"

namespace byeorisom {

// The largest list file read; a real one is a few hundred bytes.
inline constexpr std::size_t MEDICINE_FILE_MAX_BYTES = 64 * 1024;

struct MedicineFile {
    std::vector<PersonalMedicine> list;  // trimmed; empty when `problem` is set
    std::string problem;                 // Korean, naming the file's 1-based line; "" = fine
};

// A UTF-8 CSV text (a byte-order mark allowed): the header `name,time,rule`, then one row
// per medicine, lines ending in LF or CR LF; blank lines are skipped. The list must hold
// 2..8 medicines by the list's rules.
MedicineFile medicines_from_csv(std::string_view text);

// The same read from the file at `path`; a file that cannot be read, or is far too large
// for a list, is a problem without a line.
MedicineFile read_medicine_file(const std::string& path);

// The page's list, `[{"name":…,"time":…,"rule":…}, …]`, or `null` for none (an empty list).
// Nothing when the text is not such JSON; the list's rules are not checked here.
std::optional<std::vector<PersonalMedicine>> medicines_from_json(std::string_view text);

}  // namespace byeorisom
