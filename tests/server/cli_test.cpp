// The command line's errors: a wrong flag or command, an unreachable database, a refused
// value; each one line on standard error with its status, and nothing half written.
#include <gtest/gtest.h>

#include "server_process.hpp"

namespace byeorisom::server {
namespace {

using testing::run_cli;

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Cli, WrongUseAndUnreachableDatabasesExitWithTwoAndOneLine) {
    const testing::TempFolder folder;
    const std::string database = "sqlite:" + (folder.path() / "db.sqlite3").string();
    struct Case {
        std::vector<std::string> args;
        std::string message_part;
    };
    const std::vector<Case> cases = {
        {{}, "사용법"},
        {{"launch"}, "launch"},
        {{"serve", "--bogus"}, "--bogus"},
        {{"serve", "--listen", "nowhere", "--database", database}, "--listen"},
        {{"serve", "--database"}, "--database"},
        {{"pair-code", "--database", "sqlite:/nonexistent/folder/db.sqlite3"}, "/nonexistent"},
        {{"pair-code", "--database", "postgresql://127.0.0.1:1/none"}, "PostgreSQL"},
        {{"pair-code", "--database", "mysql://x"}, "sqlite:"},
        {{"add-player", "--database", database}, "이름"},
        {{"add-caregiver", "bad login!", "--database", database}, "아이디"},
    };
    for (const Case& c : cases) {
        const testing::CliResult result = run_cli(c.args);
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += arg + ' ';
        }
        EXPECT_EQ(result.status, 2) << shown << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message_part), std::string::npos) << shown << "\n"
                                                                      << result.err;
        if (!c.args.empty()) {
            EXPECT_EQ(lines(result.err), 1u) << shown << "\n" << result.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "db.sqlite3"))
        << "no database was made by a wrong command";
}

TEST(Cli, EveryCommandHasHelp) {
    for (const char* command : {"serve", "add-caregiver", "add-player", "pair-code"}) {
        const testing::CliResult result = run_cli({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find(std::string("byeorisom-server ") + command), std::string::npos)
            << result.out;
    }
}

TEST(Cli, RefusedValuesChangeNothing) {
    const testing::TempFolder folder;
    const std::string database = "sqlite:" + (folder.path() / "db.sqlite3").string();
    EXPECT_EQ(run_cli({"add-caregiver", "kim", "--database", database}, "short\n").status, 1);
    EXPECT_EQ(run_cli({"add-caregiver", "kim", "--database", database}, "long-enough-1\n").status,
              0);
    const testing::CliResult taken =
        run_cli({"add-caregiver", "kim", "--admin", "--database", database}, "long-enough-2\n");
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.err.find("kim"), std::string::npos);

    const testing::CliResult unknown =
        run_cli({"add-player", "김영희", "--caregiver", "nobody", "--database", database});
    EXPECT_EQ(unknown.status, 1);
    // The next player gets the first id: the refused one was not left behind.
    const testing::CliResult added =
        run_cli({"add-player", "김영희", "--caregiver", "kim", "--database", database});
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.out, "1\n");

    const testing::CliResult code = run_cli({"pair-code", "--database", database});
    EXPECT_EQ(code.status, 0);
    EXPECT_EQ(code.out.size(), 7u) << code.out;
}

// A second server on a port another one listens on must not start: the kernel would share
// the tablets between the two and their records between two databases.
TEST(Cli, ASecondServerOnABusyPortRefusesToStart) {
    const testing::TempFolder folder;
    const std::string first_db = "sqlite:" + (folder.path() / "first.sqlite3").string();
    const testing::ServerProcess first(first_db);
    ASSERT_NE(first.port(), 0) << first.log();
    const testing::CliResult second = run_cli(
        {"serve", "--listen", "127.0.0.1:" + std::to_string(first.port()), "--database",
         "sqlite:" + (folder.path() / "second.sqlite3").string(), "--web", BYEORISOM_WEB_DIR});
    EXPECT_EQ(second.status, 2) << second.out << second.err;
    EXPECT_EQ(lines(second.err), 1u) << second.err;
    EXPECT_NE(second.err.find(std::to_string(first.port())), std::string::npos) << second.err;
}

}  // namespace
}  // namespace byeorisom::server
