// Everything the server holds about one resident, as one self-contained UTF-8 HTML file that
// opens in any browser without the server: their details (name, note, settings, who looks
// after them), medicine list, both record files (shown, and saved from the page byte for
// byte), and the access records about them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "medicine_list.hpp"
#include "storage.hpp"

namespace byeorisom::server {

struct ResidentData {
    Player player;
    std::vector<std::string> caregivers;  // logins
    std::vector<PersonalMedicine> medicines;
    std::string sessions_file;  // as downloaded
    std::string answers_file;
    std::vector<AccessRecord> access;  // about them, newest first
};

// The page, written at `now` for the admin `by`.
std::string resident_export_html(const ResidentData& data, std::int64_t now, const std::string& by);

// Text made safe inside HTML: & < > " ' as entities.
std::string html_text(std::string_view text);

}  // namespace byeorisom::server
