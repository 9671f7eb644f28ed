// The access records' vocabulary: the name of each action a caregiver, admin or tablet
// takes (as stored), its Korean label, how long records are kept, and the CSV an admin
// downloads. What is stored and how is Storage's; who is recorded when is the API's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage.hpp"

namespace byeorisom::server {

namespace action {
inline constexpr std::string_view SIGN_IN = "sign_in";
inline constexpr std::string_view SIGN_IN_FAILURE = "sign_in_failure";
inline constexpr std::string_view SIGN_OUT = "sign_out";
inline constexpr std::string_view LIST = "list";
inline constexpr std::string_view VIEW = "view";
inline constexpr std::string_view DOWNLOAD = "download";
inline constexpr std::string_view ADD_PLAYER = "add_player";
inline constexpr std::string_view CHANGE_PLAYER = "change_player";
inline constexpr std::string_view CHANGE_CAREGIVERS = "change_caregivers";
inline constexpr std::string_view CHANGE_MEDICINES = "change_medicines";
inline constexpr std::string_view CHANGE_PASSWORD = "change_password";
inline constexpr std::string_view RESET_PASSWORD = "reset_password";
inline constexpr std::string_view DISABLE_ACCOUNT = "disable_account";
inline constexpr std::string_view ENABLE_ACCOUNT = "enable_account";
inline constexpr std::string_view RELEASE_LOCK = "release_lock";
inline constexpr std::string_view PAIR_CODE = "pair_code";
inline constexpr std::string_view PAIR_DEVICE = "pair_device";
inline constexpr std::string_view REVOKE_DEVICE = "revoke_device";
inline constexpr std::string_view EXPORT = "export";
inline constexpr std::string_view DELETE_PLAYER = "delete_player";
inline constexpr std::string_view VIEW_ACCESS_RECORDS = "view_access_records";
inline constexpr std::string_view DOWNLOAD_ACCESS_RECORDS = "download_access_records";
}  // namespace action

// Two years and a day: a record is kept at least two years, leap day or not.
inline constexpr std::int64_t ACCESS_RECORD_KEEP_SECONDS = 731LL * 24 * 60 * 60;
// The address recorded for what the server's own command line did.
inline constexpr std::string_view COMMAND_LINE_ADDRESS = "서버 명령줄";
// The longest download reason kept, in characters.
inline constexpr std::size_t MAX_REASON_CHARACTERS = 200;

// The Korean label of an action's name; the name itself when unknown.
std::string action_label(std::string_view action);

// A CSV cell: quoted when it holds a comma, quote or line break, and led by an apostrophe
// when a spreadsheet would read it as a formula (=, +, -, @, tab, CR).
std::string csv_cell(std::string_view value);

// The records as a CSV file with a BOM and Korean column names, times in local time, the
// player as their number.
std::string access_records_csv(const std::vector<AccessRecord>& records);

}  // namespace byeorisom::server
