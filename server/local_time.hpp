// The server's clock in the records' own form: local `YYYY-MM-DDTHH:MM:SS`, the start of
// this week, and whether a text is such a time. Times the server keeps itself (expiries,
// sign-in failures) are whole seconds since 1970 in UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace byeorisom::server {

std::int64_t now_seconds();

// The local wall-clock time of `utc_seconds`, written as the game writes its records.
std::string local_time_text(std::int64_t utc_seconds);

// Monday 00:00:00 of the local week that holds `utc_seconds`.
std::string local_week_start_text(std::int64_t utc_seconds);

// The first second of the local day `YYYY-MM-DD` (or of the day `days_later` after it);
// nothing for any other text.
std::optional<std::int64_t> local_day_start(std::string_view date, int days_later = 0);

// True for `YYYY-MM-DDTHH:MM:SS` naming a real date and time of day.
bool is_record_time(std::string_view text);

}  // namespace byeorisom::server
