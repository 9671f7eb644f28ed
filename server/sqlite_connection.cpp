// The embedded backend: one SQLite file in write-ahead-log mode, shared by the server's
// threads through one connection each; writers wait for each other (busy timeout) and every
// commit reaches the disk before a tablet is told its records are kept.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "database.hpp"

namespace byeorisom::server {

namespace {

// A request waits this long for another writer before it is answered 503.
constexpr int BUSY_TIMEOUT_MS = 5'000;
// More distinct statements than the server has: a bound, not a working size.
constexpr std::size_t MAX_KEPT_STATEMENTS = 256;

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A full disk and a writer that held the file too long are told apart from other failures.
// A write refused by the system for want of room is a full disk too, however SQLite names it.
DatabaseTrouble trouble_of(int code, int system_error) {
    switch (code & 0xFF) {
        case SQLITE_FULL:
            return DatabaseTrouble::full;
        case SQLITE_IOERR:
            return system_error == ENOSPC || system_error == EDQUOT ? DatabaseTrouble::full
                                                                    : DatabaseTrouble::failed;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DatabaseTrouble::unreachable;
        default:
            return DatabaseTrouble::failed;
    }
}

// `$3` → `?3`: SQLite's numbered parameters, so one SQL text serves both backends.
std::string numbered_parameters(std::string_view sql) {
    std::string text(sql);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '$' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            text[i] = '?';
        }
    }
    return text;
}

class SqliteConnection final : public Connection {
  public:
    SqliteConnection(const std::string& path, std::shared_ptr<std::mutex> writers)
        : writers_(std::move(writers)) {
        const std::filesystem::path file(path);
        const std::filesystem::path folder = file.parent_path();
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
            throw DatabaseError("데이터베이스 폴더가 없습니다: " + folder.string());
        }
        const bool existed = std::filesystem::exists(file, error);
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(path.c_str(), &raw,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                               SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                           nullptr);
        db_.reset(raw);
        if (opened != SQLITE_OK) {
            throw DatabaseError("데이터베이스 파일을 열 수 없습니다: " + path + " (" +
                                sqlite3_errstr(opened) + ")");
        }
        // Records and accounts are for the centre's staff only; SQLite gives its log files
        // the same permissions.
        if (!existed) {
            ::chmod(path.c_str(), 0600);
        }
        sqlite3_busy_timeout(db_.get(), BUSY_TIMEOUT_MS);
        try {
            run("PRAGMA journal_mode=WAL", {});
            // FULL: a record acknowledged to a tablet survives a power cut, not only a crash.
            run("PRAGMA synchronous=FULL", {});
            run("PRAGMA foreign_keys=ON", {});
        } catch (const DatabaseError& e) {
            throw DatabaseError("데이터베이스 파일을 쓸 수 없습니다: " + path + " (" + e.what() +
                                ")");
        }
    }

    Result run(std::string_view sql, const std::vector<Value>& params) override {
        sqlite3_stmt* raw = prepared(numbered_parameters(sql));
        const StatementReset reset{raw};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            const Value& value = params[i];
            int bound = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                bound = sqlite3_bind_int64(raw, index, *number);
            } else if (const auto* text_value = std::get_if<std::string>(&value)) {
                bound = sqlite3_bind_text(raw, index, text_value->data(),
                                          static_cast<int>(text_value->size()), SQLITE_TRANSIENT);
            } else {
                bound = sqlite3_bind_null(raw, index);
            }
            if (bound != SQLITE_OK) {
                throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_.get()));
            }
        }
        Result result;
        for (;;) {
            const int step = sqlite3_step(raw);
            if (step == SQLITE_DONE) {
                break;
            }
            if (step != SQLITE_ROW) {
                throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_.get()),
                                    trouble_of(step, sqlite3_system_errno(db_.get())));
            }
            Row row;
            const int columns = sqlite3_column_count(raw);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                    row.emplace_back(
                        std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
                }
            }
            result.rows.push_back(std::move(row));
        }
        result.changed = sqlite3_changes64(db_.get());
        return result;
    }

    void begin_write() override {
        if (writers_) {
            writers_->lock();
        }
        try {
            run("BEGIN IMMEDIATE", {});
        } catch (const DatabaseError&) {
            end_write();
            throw;
        }
    }
    void end_write() override {
        if (writers_) {
            writers_->unlock();
        }
    }
    void lock_schema() override {}  // BEGIN IMMEDIATE in the migration already excludes others
    void unlock_schema() override {}
    std::string_view id_column() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    // A connection still inside a transaction is not lent again.
    bool usable() const override { return sqlite3_get_autocommit(db_.get()) != 0; }
    bool one_writer_at_a_time() const override { return true; }

  private:
    // Ready for the next run: no row left half read, no value left bound.
    struct StatementReset {
        sqlite3_stmt* statement;
        ~StatementReset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    };

    // The statement for `text`, kept prepared by its text: the SQL of the server is a
    // fixed set of texts, and parsing them anew took a quarter of a records batch's time.
    sqlite3_stmt* prepared(const std::string& text) {
        if (const auto found = statements_.find(text); found != statements_.end()) {
            return found->second.get();
        }
        sqlite3_stmt* raw = nullptr;
        if (const int result = sqlite3_prepare_v2(db_.get(), text.c_str(),
                                                  static_cast<int>(text.size()), &raw, nullptr);
            result != SQLITE_OK) {
            throw DatabaseError(std::string("SQLite: ") + sqlite3_errmsg(db_.get()),
                                trouble_of(result, sqlite3_system_errno(db_.get())));
        }
        StatementPtr statement(raw);
        if (statements_.size() >= MAX_KEPT_STATEMENTS) {
            statements_.clear();
        }
        return statements_.emplace(text, std::move(statement)).first->second.get();
    }

    std::shared_ptr<std::mutex> writers_;
    SqlitePtr db_;
    // After db_: the statements are finalised before their database is closed.
    std::unordered_map<std::string, StatementPtr> statements_;
};

}  // namespace

std::unique_ptr<Connection> connect_sqlite(const std::string& path,
                                           std::shared_ptr<std::mutex> writers) {
    return std::make_unique<SqliteConnection>(path, std::move(writers));
}

}  // namespace byeorisom::server
