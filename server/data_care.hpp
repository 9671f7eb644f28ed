// The API's routes for a resident's data on request and for the access records: an admin
// exports everything about one resident as one file or deletes them after typing their
// name, and reads, filters and downloads the access records. Each leaves its own record.
#pragma once

#include "api_support.hpp"

namespace byeorisom::server {

void export_player(Call& call);
void delete_player(Call& call);
void list_access_records(Call& call);
void access_records_file(Call& call);

// The reason a download was asked with (`reason` in the query), checked: 1 to 200
// characters without control characters. Refused with 400 when missing or unfit.
std::string download_reason(const httplib::Request& req);

}  // namespace byeorisom::server
