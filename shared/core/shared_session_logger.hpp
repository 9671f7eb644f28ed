// Counts what happens in one play session and appends one CSV record per finished
// session to `<game_key>_sessions.csv`, and one row per answer to `<game_key>_answers.csv`.
// Shared by the family of games: knows nothing of medicines. A record that cannot be
// written goes to the fallback folder instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// Where records go instead of files (the browser's storage). Every record carries an id
// of its own, so a record handed over twice (by a page that closed half way, say) is
// kept once.
class RecordStore {
  public:
    virtual ~RecordStore() = default;
    // Appends `record` to the file `file_name`; `header` opens the file when it has no
    // records yet. False when it could not be kept.
    virtual bool append(const std::string& file_name, const std::string& header,
                        const std::string& record, const std::string& id) = 0;
    // The open session's record as it would read if the session stopped now, kept so that
    // a page the browser throws away unannounced still leaves it; replaced on every change
    // and dropped once the session's own record, with the same id, has been appended.
    virtual void keep_open(const std::string& file_name, const std::string& header,
                           const std::string& record, const std::string& id) = 0;
    virtual void drop_open(const std::string& id) = 0;
};

// A record id unlikely ever to repeat: 128 random bits in hexadecimal.
std::string random_record_id();

struct SessionLoggerOptions {
    std::string log_dir;                        // where the session file lives
    std::function<std::string()> fallback_dir;  // per-user folder, asked only when needed
    LocalClock clock = local_wall_clock;
    std::shared_ptr<RecordStore> store;                       // set: records go there, not to files
    std::function<std::string()> make_id = random_record_id;  // one per session
};

// One answer of the open session as named values, in column order. The game names them;
// the answer file's columns are `session_started_at` and then these names.
using AnswerRow = std::vector<std::pair<std::string, std::string>>;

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
    // Appends one row for an answer of the open session: its start time as in the session
    // record, then the row's values. Nothing without an open session (true then). False
    // as for finish.
    bool log_answer(const AnswerRow& row);

    const std::string& game_key() const { return game_key_; }
    const std::string& log_dir() const { return options_.log_dir; }
    bool active() const { return active_; }
    std::string file_path() const;
    std::string answer_file_path() const;
    // The header line with its CRLF, as it opens a new session file.
    static std::string header_record();
    // The byte-order mark and the header line with its CRLF, as they open a new answer
    // file: the rows carry Korean text, and spreadsheet programs need the mark to read it.
    static std::string answer_header_record(const AnswerRow& row);

  private:
    std::string build_record(const std::string& status, LocalTime ended_at) const;
    bool _store(const std::string& file_name, const std::string& header, const std::string& record,
                const std::string& id);
    void _keep_open();
    // One line on standard error, once, when `file_name` went to the fallback folder while
    // the other file of the pair stays in the log folder.
    void _tell_if_pair_split(const std::string& file_name, const std::string& fallback);

    std::string session_id_;
    std::int64_t answers_logged_ = 0;

    std::string game_key_;
    SessionLoggerOptions options_;
    bool active_ = false;
    bool told_pair_split_ = false;
    std::optional<LocalTime> started_at_;
    std::vector<std::pair<std::string, std::int64_t>> metrics_;  // in insertion order
    std::vector<std::pair<std::string, std::string>> metadata_;
};

}  // namespace byeorisom
