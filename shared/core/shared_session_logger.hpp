// Counts what happens in one play session and appends one CSV record per finished
// session to `<game_key>_sessions.csv`. Shared by the family of games: knows nothing of
// medicines. A record that cannot be written goes to the fallback folder instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace byeorisom {

// A reading of the local wall clock: the local date and time counted as if it were UTC,
// in microseconds since 1970-01-01T00:00:00. Local, so a clock change during a session
// moves its duration by the same amount.
struct LocalTime {
    std::int64_t micros = 0;
};

using LocalClock = std::function<LocalTime()>;

// The computer's local wall clock at full precision.
LocalTime local_wall_clock();

// 2025-03-14T09:05:07: cut, not rounded, to whole seconds.
std::string format_local_time(LocalTime time);

// One CSV field, quoted only when it holds a comma, a quote, CR or LF.
std::string csv_field(const std::string& value);

struct SessionLoggerOptions {
    std::string log_dir;                        // where the session file lives
    std::function<std::string()> fallback_dir;  // per-user folder, asked only when needed
    LocalClock clock = local_wall_clock;
};

class SessionLogger {
public:
    SessionLogger(std::string game_key, SessionLoggerOptions options);

    // Opens a session (always afresh). False when the log folder could not be made; the
    // session is open all the same and its record goes to the fallback folder.
    bool start(const std::string& language = "ko");
    void increment(const std::string& key, std::int64_t amount = 1);
    void set_metric(const std::string& key, std::int64_t value);
    void set_metadata(const std::string& key, const std::string& value);
    // Appends the open session's record. False when it could not be written to the log
    // folder; it was then written to the fallback folder, or, failing that too, one line
    // went to standard error.
    bool finish(const std::string& status);

    const std::string& game_key() const { return game_key_; }
    const std::string& log_dir() const { return options_.log_dir; }
    bool active() const { return active_; }
    std::string file_path() const;
    // The header line with its CRLF, as it opens a new session file.
    static std::string header_record();

private:
    std::string build_record(const std::string& status, LocalTime ended_at) const;

    std::string game_key_;
    SessionLoggerOptions options_;
    bool active_ = false;
    std::optional<LocalTime> started_at_;
    std::vector<std::pair<std::string, std::int64_t>> metrics_;       // in insertion order
    std::vector<std::pair<std::string, std::string>> metadata_;
};

}  // namespace byeorisom
