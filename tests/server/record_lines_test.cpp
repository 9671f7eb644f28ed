// Record lines as the server checks them: every line the game writes passes, and each
// kind of broken line, or a field the game could not have written, is refused with the
// reason that names what is wrong.
#include "record_lines.hpp"

#include <gtest/gtest.h>

#include "constants.hpp"

namespace byeorisom::server {
namespace {

const std::string SESSION =
    "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16T10:05:00,300,ko,"
    "1,5,0,0,0,5\r\n";
const std::string ANSWER = "2026-12-16T10:00:00,3,2,time,혈압약,아침,아침,1,1234\r\n";

TEST(RecordLines, TheGamesOwnLinesPass) {
    const LineCheck session = check_record_line(RecordFile::sessions, SESSION);
    EXPECT_EQ(session.problem, "");
    EXPECT_EQ(session.started_at, "2026-12-16T10:00:00");
    const LineCheck answer = check_record_line(RecordFile::answers, ANSWER);
    EXPECT_EQ(answer.problem, "");
    EXPECT_EQ(answer.started_at, "2026-12-16T10:00:00");
}

TEST(RecordLines, BrokenLinesAreRefusedWithTheirReason) {
    struct Case {
        RecordFile file;
        std::string text;
        std::string reason_part;
    };
    const std::vector<Case> cases = {
        {RecordFile::sessions, SESSION.substr(0, SESSION.size() - 2), "CR LF"},
        {RecordFile::sessions, SESSION.substr(0, SESSION.size() - 2) + "\n", "CR LF"},
        {RecordFile::sessions, "a\r\n" + SESSION, "한 줄"},
        {RecordFile::sessions, "vantel_55_medication_prospective,stopped\r\n", "12개"},
        {RecordFile::sessions, "other_game" + SESSION.substr(32), "game"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,paused,2026-12-16T10:00:00,2026-12-16T10:05:00,300,"
         "ko,1,5,0,0,0,5\r\n",
         "status"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-02-30T10:00:00,2026-12-16T10:05:00,300,"
         "ko,1,5,0,0,0,5\r\n",
         "started_at"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16 10:05:00,300,"
         "ko,1,5,0,0,0,5\r\n",
         "ended_at"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16T10:05:00,-3,"
         "ko,1,5,0,0,0,5\r\n",
         "duration_seconds"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16T10:05:00,3,"
         "ko,1,5,0,0,0,1e3\r\n",
         "score"},
        {RecordFile::answers, "2026-12-16T10:00:00,3,2,시간,혈압약,아침,아침,1\r\n", "9개"},
        {RecordFile::answers, "2026-12-16T10:00:00,21,2,시간,혈압약,아침,아침,1,5\r\n", "level"},
        {RecordFile::answers, "2026-12-16T10:00:00,0,2,시간,혈압약,아침,아침,1,5\r\n", "level"},
        {RecordFile::answers, "2026-12-16T10:00:00,3,x,시간,혈압약,아침,아침,1,5\r\n", "question"},
        {RecordFile::answers, "2026-12-16T10:00:00,3,2,시간,혈압약,아침,아침,2,5\r\n", "correct"},
        {RecordFile::answers, "2026-12-16T10:00:00,3,2,시간,혈압약,아침,아침,1,\r\n",
         "response_ms"},
        {RecordFile::answers, "yesterday,3,2,시간,혈압약,아침,아침,1,5\r\n", "session_started_at"},
        {RecordFile::answers, "2026-12-16T10:00:00,3,2,시간,\"혈압약,아침,아침,1,5\r\n", "따옴표"},
        {RecordFile::answers, "2026-12-16T10:00:00,3,2,시간,혈\"압약,아침,아침,1,5\r\n", "따옴표"},
    };
    for (const Case& c : cases) {
        const LineCheck check = check_record_line(c.file, c.text);
        EXPECT_NE(check.problem.find(c.reason_part), std::string::npos)
            << "line: " << c.text << "\nexpected a reason naming: " << c.reason_part
            << "\ngot: " << check.problem;
    }
}

// An answer line with its kind, medicine, chosen and answer fields and its correct flag.
std::string answer(const std::string& kind, const std::string& medicine, const std::string& chosen,
                   const std::string& right, const std::string& correct) {
    return "2026-12-16T10:00:00,14,1," + kind + "," + medicine + "," + chosen + "," + right + "," +
           correct + ",900\r\n";
}

TEST(RecordLines, EveryFieldTheGameCouldWritePasses) {
    for (const std::string& line : {
             answer("time", "혈압약", "밤", "아침", "0"),
             answer("relation", "당뇨약", "식전", "식전", "1"),
             answer("both", "소화제", "저녁 식후", "아침 자기 전", "0"),
             // A name from an older list, long gone from the player's list, keeps the rules.
             answer("time", "아스피린 (100)", "낮", "낮", "1"),
             answer("time", "Vitamin-D·3", "", "낮", "0"),
             // Quoted without need: read the game's way, and kept as sent.
             answer("time", "\"혈압약\"", "낮", "낮", "1"),
         }) {
        EXPECT_EQ(check_record_line(RecordFile::answers, line).problem, "") << line;
    }
    for (const Medicine& medicine : MEDICINES) {
        const std::string line =
            answer("time", std::string(medicine.name), std::string(medicine.time),
                   std::string(medicine.time), "1");
        EXPECT_EQ(check_record_line(RecordFile::answers, line).problem, "") << line;
    }
}

TEST(RecordLines, AFieldTheGameCouldNotHaveWrittenIsRefusedByName) {
    const std::string nul(1, '\0');
    struct Case {
        RecordFile file;
        std::string text;
        std::string field;
    };
    const std::vector<Case> cases = {
        {RecordFile::answers, answer("시간", "혈압약", "아침", "아침", "1"), "kind"},
        {RecordFile::answers, answer("=1+1", "혈압약", "아침", "아침", "1"), "kind"},
        {RecordFile::answers,
         answer("time", "\"=HYPERLINK(\"\"http://x\"\")\"", "아침", "아침", "1"), "medicine"},
        {RecordFile::answers, answer("time", "+혈압약", "아침", "아침", "1"), "medicine"},
        {RecordFile::answers, answer("time", "@SUM(1)", "아침", "아침", "1"), "medicine"},
        {RecordFile::answers, answer("time", "혈압약혈압약혈압약혈압약혈", "아침", "아침", "1"),
         "medicine"},
        {RecordFile::answers, answer("time", "", "아침", "아침", "1"), "medicine"},
        {RecordFile::answers, answer("time", "혈압약", "-아침", "아침", "0"), "chosen"},
        {RecordFile::answers, answer("time", "혈압약", "식후", "아침", "0"), "chosen"},
        {RecordFile::answers, answer("relation", "혈압약", "식후", "아침", "0"), "answer"},
        {RecordFile::answers, answer("both", "혈압약", "아침", "아침 식후", "0"), "chosen"},
        {RecordFile::answers, answer("time", "혈압약", "밤", "아침", "1"), "correct"},
        {RecordFile::answers, answer("time", "혈압약", "아침", "아침", "0"), "correct"},
        {RecordFile::answers, answer("time", "혈압" + nul + "약", "아침", "아침", "1"), "medicine"},
        {RecordFile::answers, answer("time", "혈압약\t", "아침", "아침", "1"), "medicine"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16T10:05:00,300,"
         "=en,1,5,0,0,0,5\r\n",
         "language"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16T10:05:00,300,"
         "en,1,5,0,0,0,5\r\n",
         "language"},
        {RecordFile::sessions,
         "vantel_55_medication_prospective,stopped,2026-12-16T10:00:00,2026-12-16T10:05:00,300,"
         "ko" +
             nul + ",1,5,0,0,0,5\r\n",
         "language"},
    };
    for (const Case& c : cases) {
        const std::string problem = check_record_line(c.file, c.text).problem;
        EXPECT_TRUE(problem.starts_with(c.field))
            << "line: " << c.text << "\nexpected a reason naming: " << c.field
            << "\ngot: " << problem;
    }
}

TEST(RecordLines, IdsAndFileNamesBelongTogether) {
    const std::string hex = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(is_record_id(hex + "-s", RecordFile::sessions));
    EXPECT_TRUE(is_record_id(hex + "-a12", RecordFile::answers));
    for (const std::string& wrong :
         {hex + "-a1", hex.substr(1) + "-s", hex + "-S",
          std::string("0123456789ABCDEF0123456789abcdef-s"), hex + "-s2", std::string("x")}) {
        EXPECT_FALSE(is_record_id(wrong, RecordFile::sessions)) << wrong;
    }
    for (const std::string& wrong :
         {hex + "-s", hex + "-a", hex + "-a0", hex + "-a01", hex + "-ax"}) {
        EXPECT_FALSE(is_record_id(wrong, RecordFile::answers)) << wrong;
    }
    EXPECT_EQ(record_file_named("vantel_55_medication_prospective_answers.csv"),
              RecordFile::answers);
    EXPECT_FALSE(record_file_named("../vantel_55_medication_prospective_answers.csv"));
}

}  // namespace
}  // namespace byeorisom::server
