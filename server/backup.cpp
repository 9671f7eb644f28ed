// The SQLite online backup: one read snapshot of the source copied page by page into a
// fresh file made with mode 0600, the copy's records counted, then renamed over the target
// so a reader never finds half a copy.
#include "backup.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "database.hpp"

namespace byeorisom::server {

namespace {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

constexpr int BUSY_TIMEOUT_MS = 10'000;

SqlitePtr open(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    SqlitePtr db(raw);
    if (opened != SQLITE_OK) {
        throw DatabaseError("데이터베이스 파일을 열 수 없습니다: " + path + " (" +
                            sqlite3_errstr(opened) + ")");
    }
    sqlite3_busy_timeout(db.get(), BUSY_TIMEOUT_MS);
    return db;
}

// Removes the unfinished copy unless it was renamed into place.
class PartialFile {
  public:
    explicit PartialFile(std::string path) : path_(std::move(path)) {}
    ~PartialFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

  private:
    std::string path_;
};

}  // namespace

std::int64_t backup_sqlite(const std::string& path, const std::filesystem::path& target) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw DatabaseError("데이터베이스 파일이 없습니다: " + path);
    }
    // A copy renamed over the live file would leave the server writing to a file that is gone.
    if (std::filesystem::equivalent(path, target, error)) {
        throw DatabaseError("백업 파일은 데이터베이스 파일과 다른 곳이어야 합니다: " +
                            target.string());
    }
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::string pattern = (folder / (target.filename().string() + ".partial-XXXXXX")).string();
    // mkstemp makes the file for this user only (0600) before anything is written into it.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw DatabaseError("백업 파일을 만들 수 없습니다: " + target.string());
    }
    ::close(fd);
    PartialFile partial(pattern);
    const SqlitePtr source = open(path, SQLITE_OPEN_READONLY);
    std::int64_t records = 0;
    {
        const SqlitePtr copy = open(partial.path(), SQLITE_OPEN_READWRITE);
        sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
        if (!backup) {
            throw DatabaseError(std::string("백업을 시작할 수 없습니다: ") +
                                sqlite3_errmsg(copy.get()));
        }
        // All pages in one step: one read snapshot, while tablets go on writing.
        int step = SQLITE_OK;
        do {
            step = sqlite3_backup_step(backup, -1);
            if (step == SQLITE_BUSY || step == SQLITE_LOCKED) {
                sqlite3_sleep(50);
            }
        } while (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED);
        const int finished = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE || finished != SQLITE_OK) {
            throw DatabaseError(std::string("백업이 끝나지 않았습니다: ") + sqlite3_errstr(step));
        }
        // The copy stands alone: no write-ahead log beside it.
        sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(copy.get(), "SELECT COUNT(*) FROM records", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            records = sqlite3_column_int64(count, 0);
        }
        sqlite3_finalize(count);
    }
    const int fd_sync = ::open(partial.path().c_str(), O_RDONLY);
    if (fd_sync >= 0) {
        ::fsync(fd_sync);
        ::close(fd_sync);
    }
    if (::rename(partial.path().c_str(), target.c_str()) != 0) {
        throw DatabaseError("백업 파일을 제자리에 둘 수 없습니다: " + target.string());
    }
    partial.keep();
    return records;
}

}  // namespace byeorisom::server
