// The session counters and the one CSV record appended when a session ends. A record is
// handed to the file in a single write and flushed, so the file only ever grows by whole
// lines; one that cannot be saved goes to the fallback folder, or at last to standard error.
#include "shared_session_logger.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>
#include <string_view>
#include <system_error>

namespace byeorisom {

namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr std::int64_t MICROS_PER_SECOND = 1'000'000;
constexpr std::int64_t SECONDS_PER_DAY = 86'400;

// The counters every record carries, in column order after the language.
constexpr std::string_view METRIC_KEYS[] = {"levels_cleared", "correct_actions", "wrong_actions",
                                            "hints_used",     "restarts",        "score"};

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) {
        --quotient;
    }
    return quotient;
}

struct CivilDate {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// Days since 1970-01-01 to a proleptic Gregorian date; exact for any day, before 1970 too.
CivilDate civil_from_days(std::int64_t days) {
    days += 719'468;  // count from 0000-03-01, so each leap day ends a 4-year run
    const std::int64_t era = floor_div(days, 146'097);
    const std::int64_t day_of_era = days - era * 146'097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1'460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;  // 0 = March
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool make_folder(const std::string& folder) {
    if (folder.empty()) {
        return false;  // no folder given: never write beside whatever the working folder is
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error;
}

// Closes a file descriptor when the append is over, however it ends.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// Writes all of `bytes` at the file's end; the count written, short when a write failed.
std::size_t write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

enum class Made { made, there_already, no_links, failed };

// Makes `path` holding only `header`, in one step no other game can see half done: the
// header goes into a draft of a name of its own, which is then linked to the record file's
// name; the link fails when that name exists, so a file is never given two headers and a
// record never lands before its header.
Made make_with_header(const std::string& folder, const std::string& file_name,
                      const std::string& path, const std::string& header) {
    const std::string draft =
        (std::filesystem::path(folder) / ("." + file_name + "." + random_record_id() + ".new"))
            .string();
    Made made = Made::failed;
    {
        const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            return Made::failed;
        }
        const FileCloser closer{fd};
        if (write_all(fd, header) == header.size() && ::fsync(fd) == 0) {
            if (::link(draft.c_str(), path.c_str()) == 0) {
                made = Made::made;
            } else if (errno == EEXIST) {
                made = Made::there_already;
            } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP ||
                       errno == ENOSYS || errno == EMLINK) {
                made = Made::no_links;  // some USB sticks and network folders
            }
        }
    }
    ::unlink(draft.c_str());
    return made;
}

// Whether the file's last byte is a line feed; true when it cannot be read (a file the
// game may write but not read), so such a file is appended to as before.
bool ends_with_line_feed(int fd, off_t size) {
    char last = '\n';
    return size <= 0 || ::pread(fd, &last, 1, size - 1) != 1 || last == '\n';
}

// Appends `record` to `file_name` in `folder`, with `header` first when the file is new.
// The file grows by the whole record or not at all: a write cut short (a full disk, a size
// limit) is undone before the caller sends the record elsewhere, so a record is never
// half here and whole there. Two games on one computer append one after the other, and
// what goes before the record is decided under the lock from what the file holds.
bool append_record(const std::string& folder, const std::string& file_name,
                   const std::string& header, const std::string& record) {
    if (!make_folder(folder)) {
        return false;
    }
    const std::string path = (std::filesystem::path(folder) / file_name).string();
    // A few tries: the file may be deleted by hand between the steps.
    for (int attempt = 0; attempt < 4; ++attempt) {
        bool created = false;
        int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) {
            fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        }
        if (fd < 0 && errno == ENOENT) {
            const Made made = make_with_header(folder, file_name, path, header);
            if (made == Made::failed) {
                return false;
            }
            if (made != Made::no_links) {
                continue;  // there now, opening with its header
            }
            // Without links the file is made empty, and its header decided under the lock.
            fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
            created = fd >= 0;
        }
        if (fd < 0) {
            return false;
        }
        const FileCloser closer{fd};
        // Without locks (some network folders) the append goes ahead unlocked.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat before {};
        if (::fstat(fd, &before) != 0) {
            return false;
        }
        if (before.st_nlink == 0) {
            continue;  // deleted while we waited: a new file of this name gets the header
        }
        std::string bytes;
        if (before.st_size == 0) {
            // An empty file another made (a caregiver, say) gets no header; one made here
            // gets it only while nothing is in it, never after another game's record.
            if (created) {
                bytes = header;
            }
        } else if (!ends_with_line_feed(fd, before.st_size)) {
            // A file saved by hand without its last line end, or with junk at its end: the
            // record starts a line of its own, and the bytes there stay as they are.
            bytes = LINE_END;
        }
        bytes += record;
        const std::size_t done = write_all(fd, bytes);
        if (done < bytes.size()) {
            // Undo the part line back to the size before this append; the file itself stays,
            // since another game may have appended its record to it.
            if (done > 0 && ::ftruncate(fd, before.st_size) != 0) {
                // Left as it is, the part line is no record; the next one still starts a
                // line of its own.
            }
            return false;
        }
        // The whole record is in the file, where every reader sees it. A failing flush
        // cannot be undone safely, and writing the record elsewhere too would count the
        // session twice: it stays here, saved.
        ::fsync(fd);
        return true;
    }
    return false;
}

// The entry held under `key`, or null: a session holds few keys, kept in insertion order.
template <typename Entries>
auto find_entry(Entries& entries, std::string_view key) -> decltype(&entries.front().second) {
    for (auto& entry : entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

// The entry held under `key`; a key the session does not hold yet is added last, empty.
template <typename Entries>
auto& entry_for(Entries& entries, std::string_view key) {
    if (auto* value = find_entry(entries, key)) {
        return *value;
    }
    return entries.emplace_back(std::string(key), typename Entries::value_type::second_type{})
        .second;
}

// One line, whatever the record holds, so the record can be copied back out of a log.
std::string single_line(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

LocalTime local_wall_clock() {
    using namespace std::chrono;
    const auto since_epoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    const std::int64_t micros = since_epoch.count();
    const std::int64_t utc_seconds = floor_div(micros, MICROS_PER_SECOND);
    const std::int64_t fraction = micros - utc_seconds * MICROS_PER_SECOND;

    const auto seconds = static_cast<std::time_t>(utc_seconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return {micros};  // the zone cannot be read: UTC is the best guess left
    }
    const std::int64_t local_seconds = ::timegm(&local);
    return {local_seconds * MICROS_PER_SECOND + fraction};
}

std::string format_local_time(LocalTime time) {
    const std::int64_t seconds = floor_div(time.micros, MICROS_PER_SECOND);  // fraction dropped
    const std::int64_t days = floor_div(seconds, SECONDS_PER_DAY);
    const std::int64_t second_of_day = seconds - days * SECONDS_PER_DAY;
    const CivilDate date = civil_from_days(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<int>(second_of_day / 3'600),
                  static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60));
    return text;
}

std::string csv_field(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string random_record_id() {
    std::random_device entropy;
    std::string id;
    char part[16];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(entropy()));
        id += part;
    }
    return id;
}

SessionLogger::SessionLogger(std::string game_key, SessionLoggerOptions options)
    : game_key_(std::move(game_key)), options_(std::move(options)) {}

bool SessionLogger::start(const std::string& language) {
    // The browser's storage needs no folder.
    const bool folder_ready = options_.store || make_folder(options_.log_dir);
    active_ = true;
    started_at_ = options_.clock();
    metrics_.clear();
    for (const std::string_view key : METRIC_KEYS) {
        metrics_.emplace_back(std::string(key), 0);
    }
    metadata_.clear();
    metadata_.emplace_back("language", language);
    session_id_ = options_.make_id ? options_.make_id() : random_record_id();
    answers_logged_ = 0;
    _keep_open();
    return folder_ready;
}

void SessionLogger::increment(const std::string& key, std::int64_t amount) {
    if (!active_) {
        return;
    }
    entry_for(metrics_, key) += amount;
    _keep_open();
}

void SessionLogger::set_metric(const std::string& key, std::int64_t value) {
    if (!active_) {
        return;
    }
    entry_for(metrics_, key) = value;
    _keep_open();
}

void SessionLogger::set_metadata(const std::string& key, const std::string& value) {
    if (!active_) {
        return;
    }
    entry_for(metadata_, key) = value;
    _keep_open();
}

bool SessionLogger::finish(const std::string& status) {
    if (!active_ || !started_at_) {
        return true;
    }
    const std::string record = build_record(status, options_.clock());
    const std::string id = session_id_ + "-s";
    active_ = false;
    started_at_.reset();
    metrics_.clear();
    metadata_.clear();

    const bool saved = _store(game_key_ + "_sessions.csv", header_record(), record, id);
    // Only now: until the record is handed over, the kept open copy stands in for it.
    if (options_.store) {
        options_.store->drop_open(id);
    }
    return saved;
}

bool SessionLogger::log_answer(const AnswerRow& row) {
    if (!active_ || !started_at_) {
        return true;
    }
    std::string record = csv_field(format_local_time(*started_at_));
    for (const auto& [name, value] : row) {
        record.append(",").append(csv_field(value));
    }
    record += LINE_END;
    const std::string id = session_id_ + "-a" + std::to_string(++answers_logged_);
    return _store(game_key_ + "_answers.csv", answer_header_record(row), record, id);
}

void SessionLogger::_keep_open() {
    if (!options_.store || !active_ || !started_at_) {
        return;
    }
    options_.store->keep_open(game_key_ + "_sessions.csv", header_record(),
                              build_record("stopped", options_.clock()), session_id_ + "-s");
}

bool SessionLogger::_store(const std::string& file_name, const std::string& header,
                           const std::string& record, const std::string& id) {
    if (options_.store) {
        return options_.store->append(file_name, header, record, id);
    }
    if (append_record(options_.log_dir, file_name, header, record)) {
        return true;
    }
    std::string tried = options_.log_dir.empty()
                            ? std::string("(기록 폴더 없음)")
                            : (std::filesystem::path(options_.log_dir) / file_name).string();
    const std::string fallback = options_.fallback_dir ? options_.fallback_dir() : std::string();
    if (!fallback.empty()) {
        if (append_record(fallback, file_name, header, record)) {
            _tell_if_pair_split(file_name, fallback);
            return false;
        }
        tried += ", " + (std::filesystem::path(fallback) / file_name).string();
    }
    // The last resort: one whole line, built first and handed over at once.
    const std::string message =
        "게임 기록을 저장하지 못했습니다 (" + tried +
        "). 기록 내용: " + single_line(record.substr(0, record.size() - LINE_END.size())) + "\n";
    std::cerr << message << std::flush;
    return false;
}

void SessionLogger::_tell_if_pair_split(const std::string& file_name, const std::string& fallback) {
    const std::string sessions = game_key_ + "_sessions.csv";
    const std::string partner = file_name == sessions ? game_key_ + "_answers.csv" : sessions;
    std::error_code error;
    const std::filesystem::path beside = std::filesystem::path(options_.log_dir) / partner;
    if (told_pair_split_ || options_.log_dir.empty() || !std::filesystem::exists(beside, error)) {
        return;
    }
    // Once a run: a caregiver must find the two files together to read the answers.
    told_pair_split_ = true;
    const std::string message = "기록 파일 두 개가 서로 다른 폴더에 있습니다: " + beside.string() +
                                ", " + (std::filesystem::path(fallback) / file_name).string() +
                                ". 보고서에서 함께 보시려면 두 파일을 한 폴더에 두세요.\n";
    std::cerr << message << std::flush;
}

std::string SessionLogger::file_path() const {
    return (std::filesystem::path(options_.log_dir) / (game_key_ + "_sessions.csv")).string();
}

std::string SessionLogger::answer_file_path() const {
    return (std::filesystem::path(options_.log_dir) / (game_key_ + "_answers.csv")).string();
}

std::string SessionLogger::answer_header_record(const AnswerRow& row) {
    std::string header = "\xEF\xBB\xBFsession_started_at";
    for (const auto& [name, value] : row) {
        header.append(",").append(csv_field(name));
    }
    header += LINE_END;
    return header;
}

std::string SessionLogger::header_record() {
    std::string header;
    for (const char* name :
         {"game", "status", "started_at", "ended_at", "duration_seconds", "language"}) {
        header.append(name).append(",");
    }
    for (const std::string_view key : METRIC_KEYS) {
        header.append(key).append(",");
    }
    header.pop_back();
    header += LINE_END;
    return header;
}

std::string SessionLogger::build_record(const std::string& status, LocalTime ended_at) const {
    const LocalTime started_at = started_at_.value_or(ended_at);
    // Truncated toward zero from the full readings, so it can be one less than the
    // difference of the two whole-second times written beside it.
    const std::int64_t duration = (ended_at.micros - started_at.micros) / MICROS_PER_SECOND;

    const std::string* language = find_entry(metadata_, "language");

    std::string record;
    for (const std::string& field :
         {game_key_, status, format_local_time(started_at), format_local_time(ended_at),
          std::to_string(duration), language ? *language : std::string("ko")}) {
        record.append(csv_field(field)).append(",");
    }
    for (const std::string_view key : METRIC_KEYS) {
        const std::int64_t* count = find_entry(metrics_, key);
        record.append(std::to_string(count ? *count : 0)).append(",");
    }
    record.pop_back();
    record += LINE_END;
    return record;
}

}  // namespace byeorisom
