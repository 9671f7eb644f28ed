// The two databases the server's tests run against: a fresh SQLite file in a temporary
// folder, and the private PostgreSQL cluster of with_postgres.sh, emptied for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database.hpp"
#include "storage.hpp"

namespace byeorisom::server::testing {

enum class Backend { sqlite, postgres };

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

// A temporary folder removed with its owner.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "byeorisom-server-test.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The address of an empty database of `backend`; empty when PostgreSQL is not there (the
// test then skips: ctest always runs it through with_postgres.sh).
inline std::string empty_database(Backend backend, const TempFolder& folder) {
    if (backend == Backend::sqlite) {
        return "sqlite:" + (folder.path() / "records.sqlite3").string();
    }
    const char* url = std::getenv("BYEORISOM_TEST_POSTGRES_URL");
    if (!url || !*url) {
        return {};
    }
    auto connection = connect(url);
    connection->run("DROP SCHEMA public CASCADE");
    connection->run("CREATE SCHEMA public");
    return url;
}

// A test on one migrated, empty database of each backend, opened on one connection.
class MigratedDatabaseTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        url_ = empty_database(GetParam(), folder_);
        if (url_.empty()) {
            GTEST_SKIP() << "BYEORISOM_TEST_POSTGRES_URL is not set (run through with_postgres.sh)";
        }
        db_ = connect(url_);
        migrate(*db_);
    }

    Storage storage() { return Storage(*db_); }

    TempFolder folder_;
    std::string url_;
    std::unique_ptr<Connection> db_;
};

}  // namespace byeorisom::server::testing
