// Tests of the session file: its exact bytes over several sessions and after hand edits,
// the counters and their defaults, the local clock, two games finishing at once, and where
// a record goes when the log folder cannot take it.
// Every test works in its own temporary folder and reads the clock from a fake.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shared_session_logger.hpp"
#include "support/temp_folder.hpp"

namespace byeorisom {
namespace {

namespace fs = std::filesystem;

// Runs SessionLogger through whole sessions and compares the files it leaves byte by byte. A
// session is opened by start, counted by increment and set_metric, and closed by finish, which
// adds one CSV row to the session file, else to the same file name in the fallback folder, else to
// standard error. The fixture supplies a private folder, a scripted clock and a count of requests
// for the fallback folder. Further tests race two processes on one new file, hand the records to a
// store, and follow the answer file that log_answer writes.
const std::string GAME_KEY = "vantel_55_medication_prospective";
// Built from GAME_KEY, so it must stay below it: constants in one source file are initialised from
// top to bottom.
const std::string FILE_NAME = GAME_KEY + "_sessions.csv";
// Gives the column order for reading the expected rows below: after the language come levels
// cleared, right, wrong, hints, restarts and score, as in 0,81,19,0,0,81. The line ends in CR LF
// like each record.
const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,"
    "wrong_actions,hints_used,restarts,score\r\n";

// A local date and time as the logger's clock reports it.
LocalTime at(int year, int month, int day, int hour, int minute, int second, int micros = 0) {
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm takes the fields as UTC, so the zone of the computer running the tests cannot shift
    // them. This matches LocalTime, which holds the local reading as microseconds counted as if it
    // were UTC.
    return {static_cast<std::int64_t>(timegm(&fields)) * 1'000'000 + micros};
}

std::string read_bytes(const fs::path& path) {
    // Binary mode keeps CR LF visible to the comparisons. A file that cannot be opened yields an
    // empty string, so a missing file fails a comparison with a record rather than throwing.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    // Opening this way empties a file that already exists, so each case of a loop starts from
    // exactly the bytes given.
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

class SessionLoggerTest : public testing::Test {
  protected:
    SessionLoggerTest() {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::random_device entropy;
        // The test name, process id and random number together keep tests that run side by side
        // out of each other's folders.
        root_ = fs::temp_directory_path() /
                ("byeorisom_" + std::string(info->name()) + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(entropy()));
        fs::create_directories(root_);
    }

    ~SessionLoggerTest() override {
        std::error_code ignored;
        // Gives the owner back the rights on the root folder so that it can be emptied. Both calls
        // take an error code because an exception leaving a destructor would end the whole test
        // program.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    // Each reading of the clock takes the next of these times.
    void clock_reads(std::vector<LocalTime> times) {
        // Replaces what is left of the earlier times and begins again at the first, so a loop can
        // set the clock anew for each case.
        readings_ = std::move(times);
        next_reading_ = 0;
    }

    // The callbacks set here hold a pointer to the fixture, so the logger must not outlive the
    // test. Without a fallback argument, fallback_dir stays unset, which the logger has to accept.
    SessionLogger make_logger(const fs::path& log_dir, const fs::path& fallback = {}) {
        SessionLoggerOptions options;
        options.log_dir = log_dir.string();
        if (!fallback.empty()) {
            options.fallback_dir = [this, fallback] {
                // Counted so that a test can show that the folder is not even asked for while the
                // log folder works.
                ++fallback_asked_;
                return fallback.string();
            };
        }
        options.clock = [this] {
            // One reading too many fails the test, and the zero time returned on the next line
            // keeps the logger from reading past the end of the vector.
            EXPECT_LT(next_reading_, readings_.size()) << "the clock was read too often";
            return next_reading_ < readings_.size() ? readings_[next_reading_++] : LocalTime{};
        };
        return SessionLogger(GAME_KEY, std::move(options));
    }

    // One session with the counts the game makes after each answer.
    static void play(SessionLogger& logger, int right, int wrong) {
        // Right answers come first and the score is set to the running total after each answer, so
        // it ends equal to right: play(logger, 81, 19) leaves 81, 19 and a score of 81.
        int score = 0;
        for (int i = 0; i < right + wrong; ++i) {
            const bool correct = i < right;
            logger.increment(correct ? "correct_actions" : "wrong_actions");
            score += correct ? 1 : 0;
            logger.set_metric("score", score);
        }
    }

    fs::path root_;
    std::vector<LocalTime> readings_;
    // Index of the next time to hand out, and so also the number of readings taken since
    // clock_reads.
    std::size_t next_reading_ = 0;
    int fallback_asked_ = 0;
};

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    // A comma, a quote, CR or LF puts the field in quotes; a space, semicolon or apostrophe does
    // not. Inner quotes are doubled, so a lone quote becomes four: two round the field and two for
    // the quote itself.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"ko", "ko"},
        {"a b;c'd", "a b;c'd"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
    };
    for (const auto& [value, field] : cases) {
        EXPECT_EQ(csv_field(value), field) << value;
    }
}

TEST(FormatLocalTime, CutsToWholeSecondsInIsoForm) {
    // Times before 1970 are negative and must still be cut downward. One microsecond before the
    // epoch belongs to 23:59:59 of the day before; a division that cuts toward zero would give
    // 00:00:00 of 1970 instead.
    const std::pair<LocalTime, std::string> cases[] = {
        {at(2025, 3, 14, 9, 5, 7, 400'000), "2025-03-14T09:05:07"},
        {at(2025, 3, 14, 9, 5, 7, 999'999), "2025-03-14T09:05:07"},
        {at(2025, 12, 31, 23, 59, 59, 999'999), "2025-12-31T23:59:59"},
        {at(2024, 2, 29, 0, 0, 0), "2024-02-29T00:00:00"},
        {at(2000, 3, 1, 12, 30, 45), "2000-03-01T12:30:45"},
        {LocalTime{0}, "1970-01-01T00:00:00"},
        {LocalTime{-1}, "1969-12-31T23:59:59"},
        {at(1969, 7, 20, 20, 17, 40, 500'000), "1969-07-20T20:17:40"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(format_local_time(time), text) << time.micros;
    }
}

// The wall clock is read in the zone the computer is set to.
TEST(LocalWallClock, CountsTheLocalTimeAsIfItWereUtc) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because the setenv calls below may change or free the text that getenv
    // points to.
    const std::string saved_zone = saved ? saved : "";
    // In a TZ text the sign is the reverse of the usual one: KST-9 lies nine hours ahead of UTC,
    // so 32,400 seconds are expected, and EST5 lies five hours behind.
    const std::pair<const char*, std::int64_t> zones[] = {
        {"UTC0", 0}, {"KST-9", 9 * 3600}, {"EST5", -5 * 3600}, {"IST-5:30", 5 * 3600 + 1800}};
    for (const auto& [zone, offset_seconds] : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Taken before the logger's clock is read, so the difference is the zone's offset plus the
        // short time in between. It cannot fall below the offset, and two seconds are allowed for
        // a slow machine.
        const auto before = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        const LocalTime local = local_wall_clock();
        const std::int64_t shift = local.micros - before.count();
        EXPECT_GE(shift, offset_seconds * 1'000'000) << zone;
        EXPECT_LT(shift, (offset_seconds + 2) * 1'000'000) << zone;
    }
    // The zone belongs to the whole process, so it is put back for later tests. A variable that
    // was not set is removed again, which is not the same as leaving it empty.
    if (saved) {
        ::setenv("TZ", saved_zone.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST_F(SessionLoggerTest, FirstRecordComesWithTheHeaderAndATruncatedDuration) {
    // Neither of these two folder levels exists yet; start has to make both.
    const fs::path log_dir = root_ / "nested" / "session_logs";
    // From 09:05:07.4 to 09:31:52.1 is 1604.7 seconds, written as 1604. Subtracting the two
    // printed times would give 1605, so the duration must come from the full microseconds.
    clock_reads({at(2025, 3, 14, 9, 5, 7, 400'000), at(2025, 3, 14, 9, 31, 52, 100'000)});
    SessionLogger logger = make_logger(log_dir, root_ / "fallback");
    EXPECT_EQ(logger.file_path(), (log_dir / FILE_NAME).string());

    EXPECT_TRUE(logger.start());
    EXPECT_TRUE(fs::is_directory(log_dir));
    EXPECT_TRUE(logger.active());
    play(logger, 81, 19);
    EXPECT_TRUE(logger.finish("completed"));
    EXPECT_FALSE(logger.active());

    EXPECT_EQ(read_bytes(log_dir / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,completed,2025-03-14T09:05:07,"
                  "2025-03-14T09:31:52,1604,ko,0,81,19,0,0,81\r\n");
    EXPECT_EQ(fallback_asked_, 0) << "the fallback folder is asked for only when needed";
    EXPECT_FALSE(fs::exists(root_ / "fallback"));
}

TEST_F(SessionLoggerTest, ThreeSessionsMakeExactlyTheseBytes) {
    // The durations are 190.65, 1604.000001 and 0.2 seconds, cut to 190, 1604 and 0. The last
    // session crosses midnight, so its two dates differ although it lasted less than a second.
    clock_reads({
        at(2025, 3, 14, 9, 0, 0, 250'000), at(2025, 3, 14, 9, 3, 10, 900'000),    // stopped
        at(2025, 3, 14, 10, 0, 0, 999'999), at(2025, 3, 14, 10, 26, 45, 0),       // completed
        at(2025, 3, 15, 23, 59, 59, 900'000), at(2025, 3, 16, 0, 0, 0, 100'000),  // no answer
    });
    // One logger serves all three sessions, so the expected bytes also show that counts return to
    // zero on each start and that the header is written once.
    SessionLogger logger = make_logger(root_);

    ASSERT_TRUE(logger.start("ko"));
    play(logger, 2, 1);
    ASSERT_TRUE(logger.finish("stopped"));

    ASSERT_TRUE(logger.start());
    play(logger, 81, 19);
    ASSERT_TRUE(logger.finish("completed"));

    // A session without an answer still gets its row, with zeros in the counter columns rather
    // than empty fields.
    ASSERT_TRUE(logger.start());
    ASSERT_TRUE(logger.finish("stopped"));

    EXPECT_EQ(read_bytes(root_ / FILE_NAME),
              "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
              "correct_actions,wrong_actions,hints_used,restarts,score\r\n"
              "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,2025-03-14T09:03:10,"
              "190,ko,0,2,1,0,0,2\r\n"
              "vantel_55_medication_prospective,completed,2025-03-14T10:00:00,"
              "2025-03-14T10:26:45,1604,ko,0,81,19,0,0,81\r\n"
              "vantel_55_medication_prospective,stopped,2025-03-15T23:59:59,2025-03-16T00:00:00,"
              "0,ko,0,0,0,0,0,0\r\n");
}

// Every old byte stays; a record after a last line without its line end (a file saved by
// hand, junk at the end) starts a line of its own.
TEST_F(SessionLoggerTest, AnExistingFileIsOnlyAppendedTo) {
    // Left without its line end so that each case can add the ending it tests.
    const std::string old_record =
        "vantel_55_medication_prospective,stopped,2024-01-01T10:00:00,2024-01-01T10:00:05,5,ko,"
        "0,0,0,0,0,0";
    // A final LF counts as a line end even without CR, so nothing is added after it. A lone CR
    // does not count: the missing CR LF is added behind it, which gives two CRs and one LF.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},  // empty: the record becomes the first line, with no header
        {"earlier,bytes\r\n", "earlier,bytes\r\n"},
        {"unix line end\n", "unix line end\n"},
        {"no line end", "no line end\r\n"},
        {HEADER + old_record, HEADER + old_record + "\r\n"},
        {HEADER + old_record + "\r\n\x01junk\xff", HEADER + old_record + "\r\n\x01junk\xff\r\n"},
        {HEADER + old_record + "\r", HEADER + old_record + "\r\r\n"},
    };
    for (const auto& [existing, kept] : cases) {
        write_bytes(root_ / FILE_NAME, existing);
        clock_reads({at(2025, 1, 2, 3, 4, 5), at(2025, 1, 2, 3, 4, 6)});
        SessionLogger logger = make_logger(root_);
        logger.start();
        EXPECT_TRUE(logger.finish("stopped"));
        EXPECT_EQ(read_bytes(root_ / FILE_NAME),
                  kept +
                      "vantel_55_medication_prospective,stopped,2025-01-02T03:04:05,"
                      "2025-01-02T03:04:06,1,ko,0,0,0,0,0,0\r\n");
    }
}

TEST_F(SessionLoggerTest, ADeletedFileIsMadeAgainWithItsHeader) {
    clock_reads({at(2025, 5, 1, 8, 0, 0), at(2025, 5, 1, 8, 0, 30), at(2025, 5, 1, 9, 0, 0),
                 at(2025, 5, 1, 9, 1, 0)});
    SessionLogger logger = make_logger(root_);
    logger.start();
    logger.finish("stopped");
    // Removed between two sessions of the same logger, so whether a header is needed has to be
    // decided again at each record and not remembered from the first one.
    fs::remove(root_ / FILE_NAME);

    logger.start();
    play(logger, 1, 0);
    EXPECT_TRUE(logger.finish("completed"));
    EXPECT_EQ(read_bytes(root_ / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,completed,2025-05-01T09:00:00,"
                  "2025-05-01T09:01:00,60,ko,0,1,0,0,0,1\r\n");
}

TEST_F(SessionLoggerTest, StartingAnOpenSessionAgainStartsItAfresh) {
    // Each start takes a reading of its own: the first belongs to the session that is thrown away,
    // and the second becomes the started_at of the one that is written.
    clock_reads({at(2025, 6, 1, 7, 0, 0), at(2025, 6, 1, 7, 10, 0), at(2025, 6, 1, 7, 10, 5)});
    SessionLogger logger = make_logger(root_);
    logger.start();
    play(logger, 3, 2);
    // Set just before the second start, which must bring the language back to ko along with the
    // counters. The 3 right and 2 wrong answers leave no row either.
    logger.set_metadata("language", "en");
    logger.start();
    play(logger, 1, 0);
    EXPECT_TRUE(logger.finish("stopped"));
    EXPECT_EQ(read_bytes(root_ / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,stopped,2025-06-01T07:10:00,"
                  "2025-06-01T07:10:05,5,ko,0,1,0,0,0,1\r\n");
}

TEST_F(SessionLoggerTest, NothingIsWrittenWithoutAnOpenSession) {
    clock_reads({at(2025, 7, 1, 12, 0, 0), at(2025, 7, 1, 12, 0, 1)});
    SessionLogger logger = make_logger(root_);
    // With nothing open, finish reports success: there was no record to lose.
    EXPECT_TRUE(logger.finish("stopped"));
    logger.increment("correct_actions");
    logger.set_metric("score", 5);
    EXPECT_FALSE(fs::exists(root_ / FILE_NAME));

    logger.start();
    ASSERT_TRUE(logger.finish("completed"));
    // Kept for comparison, since counts, metadata and a second finish after the session has closed
    // must not change a byte of the file.
    const std::string after_one = read_bytes(root_ / FILE_NAME);
    logger.increment("correct_actions");
    logger.set_metric("score", 9);
    logger.set_metadata("language", "en");
    EXPECT_FALSE(logger.active());
    EXPECT_TRUE(logger.finish("completed"));
    EXPECT_EQ(read_bytes(root_ / FILE_NAME), after_one);
    EXPECT_EQ(next_reading_, 2u) << "a finish with no session does not even read the clock";
}

TEST_F(SessionLoggerTest, CountersAndLanguageAreWrittenAsHeld) {
    clock_reads({at(2025, 8, 1, 10, 0, 0, 500'000), at(2025, 8, 1, 9, 59, 58, 900'000)});
    SessionLogger logger = make_logger(root_);
    logger.start("ko, \"kr\"");
    // Counters may go below zero: 3 and then -5 are written as -2, without stopping at 0.
    logger.increment("hints_used", 3);
    logger.increment("hints_used", -5);
    logger.increment("levels_cleared");
    logger.set_metric("restarts", -7);
    // Too large for a 32-bit integer, so the counters have to be held in a wider type.
    logger.set_metric("score", 4'000'000'000);
    logger.increment("not_a_column", 2);  // held, never written
    logger.set_metadata("player", "x");   // held, never written
    // The clock went back during the session: the duration is cut toward zero, -1.6 to -1.
    EXPECT_TRUE(logger.finish("stop,ped"));
    EXPECT_EQ(read_bytes(root_ / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,\"stop,ped\",2025-08-01T10:00:00,"
                  "2025-08-01T09:59:58,-1,\"ko, \"\"kr\"\"\",1,0,0,-2,-7,4000000000\r\n");
}

// Folders that cannot hold the session file; the record must reach the fallback folder.
TEST_F(SessionLoggerTest, ARecordThatCannotBeWrittenGoesToTheFallbackFolder) {
    // A plain file cannot be opened as a folder or have one made beneath it. Unlike removed
    // permissions, this also stops the root user.
    write_bytes(root_ / "plain_file", "not a folder");
    const fs::path fallback = root_ / "per_user" / "logs";
    const std::pair<std::string, fs::path> cases[] = {
        {"a plain file where the folder should be", root_ / "plain_file"},
        {"a folder under a plain file", root_ / "plain_file" / "session_logs"},
    };
    for (const auto& [what, log_dir] : cases) {
        SCOPED_TRACE(what);
        // Cleared for each case, so that both begin with a new fallback file and expect its
        // header.
        fs::remove_all(fallback);
        clock_reads({at(2025, 3, 14, 9, 5, 7, 400'000), at(2025, 3, 14, 9, 31, 52, 100'000)});
        SessionLogger logger = make_logger(log_dir, fallback);
        // Captured from start to finish: while the fallback folder takes the record, nothing may
        // be printed.
        testing::internal::CaptureStderr();
        // False says that the log folder could not be made; the session opens regardless.
        EXPECT_FALSE(logger.start());
        EXPECT_TRUE(logger.active()) << "the session counts all the same";
        play(logger, 81, 19);
        // False means that the record is not in the session file, even though it was saved in the
        // fallback folder.
        EXPECT_FALSE(logger.finish("completed"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read_bytes(fallback / FILE_NAME),
                  HEADER +
                      "vantel_55_medication_prospective,completed,2025-03-14T09:05:07,"
                      "2025-03-14T09:31:52,1604,ko,0,81,19,0,0,81\r\n");
        EXPECT_EQ(read_bytes(root_ / "plain_file"), "not a folder");
    }
}

TEST_F(SessionLoggerTest, AReadOnlyFolderSendsTheRecordToTheFallbackFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which writes into read-only folders all the same";
    }
    const fs::path log_dir = root_ / "read_only";
    fs::create_directories(log_dir);
    // Read and execute rights let the folder be entered and listed, but no file can be created in
    // it.
    fs::permissions(log_dir, fs::perms::owner_read | fs::perms::owner_exec);
    clock_reads({at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 9)});
    SessionLogger logger = make_logger(log_dir, root_ / "fallback");
    EXPECT_TRUE(logger.start()) << "the folder exists; only the file cannot be made";
    EXPECT_FALSE(logger.finish("stopped"));
    // Given back before the checks. The fixture's clean-up restores rights on the root folder
    // alone, not on the folders inside it.
    fs::permissions(log_dir, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(log_dir / FILE_NAME));
    EXPECT_EQ(read_bytes(root_ / "fallback" / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,"
                  "2025-03-14T09:00:09,9,ko,0,0,0,0,0,0\r\n");
}

// A file that opens but refuses the bytes: every write to /dev/full fails.
TEST_F(SessionLoggerTest, AFailedWriteSendsTheRecordToTheFallbackFolder) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    // The link makes the session file's name lead to the device, so opening succeeds and the
    // failure comes with the write itself, a different path from a folder that refuses the file.
    fs::create_symlink("/dev/full", root_ / FILE_NAME);
    clock_reads({at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 1)});
    SessionLogger logger = make_logger(root_, root_ / "fallback");
    EXPECT_TRUE(logger.start());
    EXPECT_FALSE(logger.finish("stopped"));
    EXPECT_EQ(read_bytes(root_ / "fallback" / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,"
                  "2025-03-14T09:00:01,1,ko,0,0,0,0,0,0\r\n");
}

// A file-size limit makes the write stop part way. The part written is undone, the record
// goes whole to the fallback folder only, and the next record lands whole in the session
// file, on a line of its own.
TEST_F(SessionLoggerTest, AWriteCutShortIsUndoneAndTheRecordIsKeptInExactlyOnePlace) {
    const std::string stopped_at_0 =
        "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,"
        "2025-03-14T09:00:01,1,ko,0,0,0,0,0,0\r\n";
    const std::string stopped_at_5 =
        "vantel_55_medication_prospective,stopped,2025-03-14T09:05:00,"
        "2025-03-14T09:05:02,2,ko,0,0,0,0,0,0\r\n";
    // The limit holds for every file, so the file is long enough to leave the fallback
    // file room under it.
    struct Case {
        std::string what;
        std::string earlier;
        std::size_t room;  // bytes the limit leaves for this append
    };
    // The first limit stops the record after 10 bytes. The second leaves out its last byte alone,
    // so a line that looks finished but lacks its LF must be undone as well.
    const Case cases[] = {
        {"the record cut after a few bytes", HEADER + std::string(4'096, 'x') + "\r\n", 10},
        {"the record cut before its line end", HEADER + std::string(4'096, 'y') + "\r\n",
         stopped_at_0.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "logs");
        fs::remove_all(root_ / "fallback");
        fs::create_directories(root_ / "logs");
        write_bytes(root_ / "logs" / FILE_NAME, c.earlier);
        clock_reads({at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 1), at(2025, 3, 14, 9, 5, 0),
                     at(2025, 3, 14, 9, 5, 2)});
        SessionLogger logger = make_logger(root_ / "logs", root_ / "fallback");
        logger.start();

        rlimit saved_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
        rlimit small_limit = saved_limit;
        // Just the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again afterwards.
        small_limit.rlim_cur = c.earlier.size() + c.room;
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write instead comes back short or with an error, which the logger can handle.
        const auto saved_handler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small_limit), 0);
        // The result is kept and checked after the limit is lifted, since the limit holds for the
        // whole process, and a failed assertion that left the test here would leave it in force.
        const bool saved = logger.finish("stopped");
        ::setrlimit(RLIMIT_FSIZE, &saved_limit);
        ::signal(SIGXFSZ, saved_handler);
        EXPECT_FALSE(saved);

        logger.start();
        EXPECT_TRUE(logger.finish("stopped")) << "the limit is lifted: the next record fits";
        // Nothing of the first record may remain between the earlier lines and the second record,
        // neither its first bytes nor an added line end.
        EXPECT_EQ(read_bytes(root_ / "logs" / FILE_NAME), c.earlier + stopped_at_5);
        // The fallback file holds the first record alone: once the limit is lifted, the logger
        // goes back to the session file.
        EXPECT_EQ(read_bytes(root_ / "fallback" / FILE_NAME), HEADER + stopped_at_0);
    }
}

// A record cut short on a file this game made takes the file back to its header: the
// file stays, since another game may already hold it open to append its own record.
TEST_F(SessionLoggerTest, AWriteCutShortOnANewFileLeavesTheFileWithItsHeader) {
    const fs::path log = root_ / "logs" / FILE_NAME;
    const std::string stopped_at_0 =
        "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,"
        "2025-03-14T09:00:01,1,ko,0,0,0,0,0,0\r\n";
    // An empty fallback file takes the record without a header, under the same limit.
    fs::create_directories(root_ / "fallback");
    // The limit below is 140 bytes. The header's 130 and the record's 99 would not fit together,
    // so a fallback file that needed its own header would be cut short as well.
    write_bytes(root_ / "fallback" / FILE_NAME, "");
    clock_reads({at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 1), at(2025, 3, 14, 9, 5, 0),
                 at(2025, 3, 14, 9, 5, 2)});
    SessionLogger logger = make_logger(root_ / "logs", root_ / "fallback");
    logger.start();

    rlimit saved_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    rlimit small_limit = saved_limit;
    // Leaves room for the whole header and 10 bytes of the record, so the cut falls inside the
    // record and the header is already complete.
    small_limit.rlim_cur = HEADER.size() + 10;
    // Checks the assumption that the test rests on: without its header, the record fits in the
    // fallback file under the same limit.
    ASSERT_LT(stopped_at_0.size(), small_limit.rlim_cur);
    const auto saved_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    const bool saved = logger.finish("stopped");
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    ::signal(SIGXFSZ, saved_handler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(log), HEADER);
    EXPECT_EQ(read_bytes(root_ / "fallback" / FILE_NAME), stopped_at_0);

    logger.start();
    EXPECT_TRUE(logger.finish("stopped"));
    EXPECT_EQ(read_bytes(log), HEADER +
                                   "vantel_55_medication_prospective,stopped,2025-03-14T09:05:00,"
                                   "2025-03-14T09:05:02,2,ko,0,0,0,0,0,0\r\n");
    // Lists what is in the folder, so that a helper file left over from making the session file
    // would show up by name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "logs")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{FILE_NAME}) << "no draft is left behind";
}

// Two games finishing together on a new file, in separate processes and many times over:
// every record once, at most one header and never after a record.
TEST_F(SessionLoggerTest, GamesFinishingTogetherOnANewFileKeepEveryRecordAndOneHeaderFirst) {
    // One round may miss the moment when both processes find no file, so the race is run many
    // times.
    constexpr int ROUNDS = 300;
    // In memory where the system offers it: the race is the same, the flushes are free.
    const support::TempFolder rounds("byeorisom-pairs", fs::is_directory("/dev/shm")
                                                            ? fs::path("/dev/shm")
                                                            : fs::temp_directory_path());
    int without_header = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        // A new folder for each round, so that the file has to be made anew each time.
        const fs::path log_dir = rounds.path() / ("round_" + std::to_string(round));
        // The pipe is a starting gate: both children wait on its read end, and closing its last
        // write end lets them go together.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t games[2];
        for (int game = 0; game < 2; ++game) {
            games[game] = ::fork();
            ASSERT_GE(games[game], 0);
            // The child first closes its own copy of the write end. As long as any copy is open,
            // including its own, the read below would never see the end of the pipe.
            if (games[game] == 0) {
                ::close(go[1]);
                SessionLoggerOptions options;
                options.log_dir = log_dir.string();
                // The game's number becomes the second of its times, so the two records can be
                // told apart. Start and end are equal, which gives a duration of 0.
                options.clock = [game] { return at(2025, 3, 14, 9, 0, game); };
                SessionLogger logger(GAME_KEY, std::move(options));
                logger.start();
                // Nothing is ever sent: a read of 0 bytes is the signal that the pipe was closed.
                // _exit then ends the child without running destructors, so the rounds folder is
                // left for the parent to remove.
                char ready = 0;
                // Both wait for the same moment: the parent closes the pipe.
                const bool released = ::read(go[0], &ready, 1) == 0;
                ::_exit(released && logger.finish("stopped") ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t game : games) {
            // Exit code 0 means both that the child was released by the closed pipe and that its
            // finish reported the record as saved.
            int status = 0;
            ASSERT_EQ(::waitpid(game, &status, 0), game);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string bytes = read_bytes(log_dir / FILE_NAME);
        const std::string record_0 =
            "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,"
            "2025-03-14T09:00:00,0,ko,0,0,0,0,0,0\r\n";
        const std::string record_1 =
            "vantel_55_medication_prospective,stopped,2025-03-14T09:00:01,"
            "2025-03-14T09:00:01,0,ko,0,0,0,0,0,0\r\n";
        // Takes off one header at the very start, if there is one. A second header, or one behind
        // a record, stays in the text and fails the comparison below, which accepts the two
        // records in either order.
        const std::string records = bytes.substr(bytes.starts_with(HEADER) ? HEADER.size() : 0);
        without_header += bytes.starts_with(HEADER) ? 0 : 1;
        ASSERT_TRUE(records == record_0 + record_1 || records == record_1 + record_0)
            << "round " << round << ":\n"
            << bytes;
    }
    EXPECT_EQ(without_header, 0) << "a file made by a game always opens with its header";
}

// Records handed to a store instead of files: each with an id of its own, the open
// session kept as it would read if stopped, and dropped only once its record is appended.
struct FakeStore : RecordStore {
    // One text per call in the order received, so a single comparison checks both the arguments
    // and the sequence of keep, append and drop.
    std::vector<std::string> calls;
    bool accept = true;
    bool append(const std::string& file_name, const std::string& header, const std::string& record,
                const std::string& id) override {
        // The header is noted by its length alone, which keeps the expected texts short.
        calls.push_back("append " + file_name + " " + id + " " + std::to_string(header.size()) +
                        " " + record);
        return accept;
    }
    void keep_open(const std::string& file_name, const std::string&, const std::string& record,
                   const std::string& id) override {
        calls.push_back("keep " + file_name + " " + id + " " + record);
    }
    void drop_open(const std::string& id) override { calls.push_back("drop " + id); }
};

TEST_F(SessionLoggerTest, AStoreGetsEveryRecordWithItsIdAndTheOpenSessionKeptUntilItsRecord) {
    auto store = std::make_shared<FakeStore>();
    SessionLoggerOptions options;
    options.log_dir = (root_ / "never_made").string();
    options.store = store;
    int ids = 0;
    // Called once for the session, giving id1. The logger adds -s for the session record and -a1
    // for the first answer, so each record has an id of its own.
    options.make_id = [&ids] { return "id" + std::to_string(++ids); };
    // With a store the clock is read more often: once for the start, once for each kept copy, and
    // once for finish. The copies here follow start, increment and set_metric, so five times are
    // needed, while log_answer reads none.
    std::vector<LocalTime> times = {at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 0),
                                    at(2025, 3, 14, 9, 0, 3), at(2025, 3, 14, 9, 0, 4),
                                    at(2025, 3, 14, 9, 0, 9)};
    std::size_t next = 0;
    // at throws if the logger reads the clock more often than expected. The list and its index are
    // declared before the logger, so they outlive the callback that refers to them.
    options.clock = [&] { return times.at(next++); };
    SessionLogger logger(GAME_KEY, std::move(options));

    EXPECT_TRUE(logger.start());
    logger.increment("correct_actions");
    EXPECT_TRUE(logger.log_answer({{"level", "1"}, {"medicine", "혈압약"}}));
    logger.set_metric("score", 1);
    EXPECT_TRUE(logger.finish("completed"));
    EXPECT_TRUE(logger.log_answer({{"level", "1"}})) << "no session open: nothing";

    // A kept copy has the status stopped and an end time of the moment it was made, so it is
    // already a full record if the game never reaches finish.
    const std::string row = "vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,";
    const std::string answers = GAME_KEY + "_answers.csv";
    // Kept copies and the final record share the id id1-s, which lets a store match them. The drop
    // comes after the append, so at no moment is the session held in neither form. The size of the
    // answers header comes from the logger itself and depends on the column names, not on the
    // values.
    const std::vector<std::string> expected = {
        "keep " + FILE_NAME + " id1-s " + row + "2025-03-14T09:00:00,0,ko,0,0,0,0,0,0\r\n",
        "keep " + FILE_NAME + " id1-s " + row + "2025-03-14T09:00:03,3,ko,0,1,0,0,0,0\r\n",
        "append " + answers + " id1-a1 " +
            std::to_string(
                SessionLogger::answer_header_record({{"level", ""}, {"medicine", ""}}).size()) +
            " 2025-03-14T09:00:00,1,혈압약\r\n",
        "keep " + FILE_NAME + " id1-s " + row + "2025-03-14T09:00:04,4,ko,0,1,0,0,0,1\r\n",
        "append " + FILE_NAME + " id1-s " + std::to_string(HEADER.size()) +
            " vantel_55_medication_prospective,completed,2025-03-14T09:00:00,2025-03-14T09:00:09,9,"
            "ko,0,1,0,0,0,1\r\n",
        "drop id1-s",
    };
    EXPECT_EQ(store->calls, expected);
    EXPECT_FALSE(fs::exists(root_ / "never_made"));
}

// The answer file: a byte-order mark and the header when new, then one CSV row per answer
// beginning with the session's start time exactly as the session record writes it.
TEST_F(SessionLoggerTest, AnswersGoToTheirOwnFileBesideTheSessionFile) {
    // Two readings are enough for a session with two answers: writing an answer to a file does not
    // read the clock. From 09:05:07.4 to 09:06:00 is 52.6 seconds, cut to 52.
    clock_reads({at(2025, 3, 14, 9, 5, 7, 400'000), at(2025, 3, 14, 9, 6, 0)});
    SessionLogger logger = make_logger(root_, root_ / "fallback");
    // The order of the pairs becomes the order of the columns, after session_started_at.
    const AnswerRow first = {{"level", "1"}, {"medicine", "혈압약"}, {"chosen", "아침"}};
    EXPECT_TRUE(logger.log_answer(first)) << "no session open: nothing written";
    EXPECT_FALSE(fs::exists(root_ / (GAME_KEY + "_answers.csv")));

    logger.start();
    EXPECT_TRUE(logger.log_answer(first));
    EXPECT_TRUE(logger.log_answer({{"level", "2"}, {"medicine", "약, \"가\""}, {"chosen", "낮"}}));
    EXPECT_TRUE(logger.finish("stopped"));
    EXPECT_EQ(logger.answer_file_path(), (root_ / (GAME_KEY + "_answers.csv")).string());
    // The byte-order mark and header appear once, before the first answer. The first column
    // repeats the started_at text of the session record, cut to whole seconds in the same way, so
    // rows of the two files can be matched.
    EXPECT_EQ(read_bytes(root_ / (GAME_KEY + "_answers.csv")),
              "\xEF\xBB\xBFsession_started_at,level,medicine,chosen\r\n"
              "2025-03-14T09:05:07,1,혈압약,아침\r\n"
              "2025-03-14T09:05:07,2,\"약, \"\"가\"\"\",낮\r\n");
    EXPECT_EQ(read_bytes(root_ / FILE_NAME),
              HEADER +
                  "vantel_55_medication_prospective,stopped,2025-03-14T09:05:07,"
                  "2025-03-14T09:06:00,52,ko,0,0,0,0,0,0\r\n");
    EXPECT_TRUE(fallback_asked_ == 0);
}

// When one file of the pair cannot be made beside the other, its lines go to the fallback
// folder and one line, once, says where each file is.
TEST_F(SessionLoggerTest, AnAnswerFileKeptApartFromItsSessionFileIsToldOnce) {
    const std::string answers = GAME_KEY + "_answers.csv";
    // The session file is there and can be written, so in this test just the answers move to the
    // fallback folder and finish still returns true.
    write_bytes(root_ / FILE_NAME, HEADER);
    fs::create_directories(root_ / answers);  // the answer file's name is taken by a folder
    clock_reads({at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 30), at(2025, 3, 14, 9, 1, 0),
                 at(2025, 3, 14, 9, 1, 30)});
    SessionLogger logger = make_logger(root_, root_ / "fallback");
    std::string printed;
    testing::internal::CaptureStderr();
    for (int session = 0; session < 2; ++session) {
        logger.start();
        EXPECT_FALSE(logger.log_answer({{"level", "1"}, {"medicine", "혈압약"}}));
        if (session == 0) {
            // Reading the captured text also ends the capture, so it is begun again below for the
            // rest of the test, and the two parts are joined after the loop.
            printed = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(printed.empty()) << "told with the first answer kept apart";
            testing::internal::CaptureStderr();
        }
        EXPECT_TRUE(logger.finish("stopped"));
    }
    printed += testing::internal::GetCapturedStderr();
    // One line for both sessions together: the second session's answer goes to the fallback folder
    // without being announced again.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find((root_ / FILE_NAME).string()), std::string::npos) << printed;
    EXPECT_NE(printed.find((root_ / "fallback" / answers).string()), std::string::npos) << printed;
    // Both sessions add to the same fallback file, under one byte-order mark and one header.
    EXPECT_EQ(read_bytes(root_ / "fallback" / answers),
              "\xEF\xBB\xBFsession_started_at,level,medicine\r\n"
              "2025-03-14T09:00:00,1,혈압약\r\n"
              "2025-03-14T09:01:00,1,혈압약\r\n");
}

// With nowhere to write, the record is not lost: one line on standard error holds it.
TEST_F(SessionLoggerTest, ARecordWithNowhereToGoIsPrintedOnOneLine) {
    write_bytes(root_ / "plain_file", "");
    const fs::path log_dir = root_ / "plain_file" / "session_logs";
    // Lies under a plain file just like the log folder, so neither of the two can be made.
    const fs::path unusable_fallback = root_ / "plain_file" / "fallback";
    struct Case {
        std::string what;
        std::function<std::string()> fallback_dir;
        std::string also_tried;
    };
    // A null function, a function that returns an empty path and a path that cannot be used must
    // all end in the printed record. When a second path was tried, the line has to name it too.
    const Case cases[] = {
        {"no fallback folder", nullptr, ""},
        {"an empty fallback folder", [] { return std::string(); }, ""},
        {"an unusable fallback folder", [&] { return unusable_fallback.string(); },
         (unusable_fallback / FILE_NAME).string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock_reads({at(2025, 3, 14, 9, 0, 0), at(2025, 3, 14, 9, 0, 1)});
        SessionLoggerOptions options;
        options.log_dir = log_dir.string();
        options.fallback_dir = c.fallback_dir;
        options.clock = [this] { return readings_[next_reading_++]; };
        SessionLogger logger(GAME_KEY, std::move(options));
        // The comma in the language makes the printed row need CSV quoting, which shows that the
        // line holds the record as a file would.
        logger.start("k,o");
        play(logger, 1, 1);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(logger.finish("stopped"));
        const std::string printed = testing::internal::GetCapturedStderr();
        // The record's own CR LF must not be printed with it: one LF ends the message and no CR
        // appears, so the record can be copied from a single line.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_EQ(printed.back(), '\n');
        EXPECT_EQ(printed.find('\r'), std::string::npos);
        EXPECT_NE(printed.find("vantel_55_medication_prospective,stopped,2025-03-14T09:00:00,"
                               "2025-03-14T09:00:01,1,\"k,o\",0,1,1,0,0,1"),
                  std::string::npos)
            << printed;
        EXPECT_NE(printed.find((log_dir / FILE_NAME).string()), std::string::npos) << printed;
        if (!c.also_tried.empty()) {
            EXPECT_NE(printed.find(c.also_tried), std::string::npos) << printed;
        }
        // The session is closed even though its record reached no file, so a second finish would
        // not print it again.
        EXPECT_FALSE(logger.active());
    }
}

TEST(SessionLoggerHeader, NamesTheTwelveColumnsInOrder) {
    // Ties the literal used throughout these tests to the header the logger itself builds,
    // including its CR LF.
    EXPECT_EQ(SessionLogger::header_record(), HEADER);
}

}  // namespace
}  // namespace byeorisom
