// Fuzzes the session file's CSV form. Any text written as a field reads back unchanged
// through a strict reader of the common CSV form (RFC 4180); and a whole session record with
// any status and language text, any counters and any start and end times makes a file of
// exactly the header and that record, each ending with CR LF.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "shared_session_logger.hpp"

namespace {

using Records = std::vector<std::vector<std::string>>;

// Reads a whole file in the common CSV form: every record ends with CR LF; a quoted field
// may hold anything, its quotes doubled; an unquoted one holds no quote, CR or LF. Nothing
// when the text breaks the form.
std::optional<Records> read_csv(std::string_view text) {
    Records records;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> fields;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        return std::nullopt;  // an unclosed quote
                    }
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n') {
                        return std::nullopt;
                    }
                    field += text[i++];
                }
            }
            fields.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (text.substr(i, 2) != "\r\n") {
                return std::nullopt;  // a record must end with CR LF
            }
            i += 2;
            break;
        }
        records.push_back(std::move(fields));
    }
    return records;
}

void check_field(const std::string& text) {
    const std::string field = byeorisom::csv_field(text);
    const auto records = read_csv(field + "\r\n");
    FUZZ_CHECK(records.has_value(), "a field breaks the CSV form");
    FUZZ_CHECK(
        records->size() == 1 && records->front().size() == 1 && records->front().front() == text,
        "a field reads back unchanged");
    const bool needs_quotes = text.find_first_of(",\"\r\n") != std::string::npos;
    FUZZ_CHECK(needs_quotes || field == text, "a field is quoted only when it must be");
}

// Local times from 1900 to 3000, in microseconds: the clock's plausible range.
constexpr std::int64_t EARLIEST = -2'208'988'800LL * 1'000'000;
constexpr std::int64_t LATEST = 32'503'680'000LL * 1'000'000;

const char* const METRICS[] = {"levels_cleared", "correct_actions", "wrong_actions",
                               "hints_used",     "restarts",        "score"};

void check_record(FuzzedDataProvider& data) {
    static const byeorisom::fuzz::WorkFolder folder("byeorisom-csv-fuzz");
    const std::string language = data.ConsumeRandomLengthString(48);
    const std::string status = data.ConsumeRandomLengthString(48);
    const byeorisom::LocalTime started{data.ConsumeIntegralInRange(EARLIEST, LATEST)};
    const byeorisom::LocalTime ended{data.ConsumeIntegralInRange(EARLIEST, LATEST)};
    std::int64_t counts[std::size(METRICS)] = {};
    for (std::int64_t& count : counts) {
        count = data.ConsumeIntegral<std::int64_t>();
    }

    int clock_reads = 0;
    byeorisom::SessionLoggerOptions options;
    options.log_dir = folder.path().string();
    options.clock = [&] { return clock_reads++ == 0 ? started : ended; };
    byeorisom::SessionLogger logger("fuzz", options);
    logger.start(language);
    // Another counter is held while the session is open but never written (set first, so
    // that one named like a column is then set to the value expected there).
    logger.set_metric(data.ConsumeRandomLengthString(16), data.ConsumeIntegral<std::int64_t>());
    for (std::size_t i = 0; i < std::size(METRICS); ++i) {
        logger.set_metric(METRICS[i], counts[i]);
    }
    FUZZ_CHECK(logger.finish(status), "the record could not be written to its folder");

    std::ifstream file(logger.file_path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    std::filesystem::remove(logger.file_path());

    const auto records = read_csv(bytes);
    FUZZ_CHECK(records.has_value(), "the session file breaks the CSV form");
    FUZZ_CHECK(records->size() == 2, "a new file holds the header and the one record");
    const std::vector<std::string> header = {
        "game",     "status",   "started_at", "ended_at", "duration_seconds", "language",
        METRICS[0], METRICS[1], METRICS[2],   METRICS[3], METRICS[4],         METRICS[5]};
    FUZZ_CHECK((*records)[0] == header, "the header names the twelve columns");
    std::vector<std::string> expected = {
        "fuzz",
        status,
        byeorisom::format_local_time(started),
        byeorisom::format_local_time(ended),
        std::to_string((ended.micros - started.micros) / 1'000'000),
        language};
    for (const std::int64_t count : counts) {
        expected.push_back(std::to_string(count));
    }
    FUZZ_CHECK((*records)[1] == expected, "the record reads back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    check_field(std::string(reinterpret_cast<const char*>(bytes), size));
    FuzzedDataProvider data(bytes, size);
    check_record(data);
    return 0;
}
