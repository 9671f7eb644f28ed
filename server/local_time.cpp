// Local time texts through the C library's time zone, and the record time check.
#include "local_time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace byeorisom::server {

namespace {

// `tm_year` counts from 1900 and `tm_mon` from 0, so 126 and 0 print as 2026-01.
std::string text_of(const std::tm& local) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::tm local_of(std::int64_t utc_seconds) {
    const auto seconds = static_cast<std::time_t>(utc_seconds);
    std::tm local{};
    // A time whose year does not fit `tm` makes `localtime_r` return null; the UTC fields are then
    // taken instead.
    if (::localtime_r(&seconds, &local) == nullptr) {
        ::gmtime_r(&seconds, &local);
    }
    return local;
}

// Reads `count` characters without a bounds check, so callers test the length first. After a false
// return `value` holds only the digits read so far.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::int64_t now_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string local_time_text(std::int64_t utc_seconds) {
    return text_of(local_of(utc_seconds));
}

std::string local_week_start_text(std::int64_t utc_seconds) {
    std::tm local = local_of(utc_seconds);
    // tm_wday counts from Sunday; the week here starts on Monday.
    const int days_since_monday = (local.tm_wday + 6) % 7;
    // The day may drop to zero or below, and `mktime` carries it into the month before. On
    // Wednesday the 1st, `tm_wday` 3 gives 2 days back and day -1, two days before the 1st.
    local.tm_mday -= days_since_monday;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Monday may lie across a clock change from the given time, so `mktime` works out daylight
    // saving afresh.
    local.tm_isdst = -1;
    const std::time_t monday = std::mktime(&local);
    return text_of(local_of(monday));
}

std::optional<std::int64_t> local_day_start(std::string_view date, int days_later) {
    // Borrowing midnight lets the full record check judge the date, so 2025-02-29 is refused here
    // and the `digits` calls below cannot fail.
    if (date.size() != 10 || !is_record_time(std::string(date) + "T00:00:00")) {
        return std::nullopt;
    }
    int year = 0, month = 0, day = 0;
    digits(date, 0, 4, year);
    digits(date, 5, 2, month);
    digits(date, 8, 2, day);
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    // Counts calendar days, not blocks of 24 hours: 31 January plus 1 becomes day 32, which
    // `mktime` turns into 1 February.
    local.tm_mday = day + days_later;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

bool is_record_time(std::string_view text) {
    // The length is tested first because the fixed positions after it are read unchecked.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return false;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) ||
        !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) ||
        !digits(text, 17, 2, second)) {
        return false;
    }
    // The day is left to `date.ok()`, which knows month lengths and leap years and also refuses
    // day 0. A leap second, 60, is refused here.
    if (year < 1970 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    return date.ok();
}

}  // namespace byeorisom::server
