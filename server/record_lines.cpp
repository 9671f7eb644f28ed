// Record lines read with the game's own quoting rule (a field is quoted only when it holds
// a comma, quote, CR or LF), and the headers from the game's session logger, so the files
// the server gives back are byte for byte those of the desktop game.
#include "record_lines.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "constants.hpp"
#include "local_time.hpp"
#include "medicine_list.hpp"
#include "shared_session_logger.hpp"

namespace byeorisom::server {

namespace {

constexpr std::size_t SESSION_FIELDS = 12;
// The answer file's columns are the game's own (ANSWER_COLUMNS).
constexpr std::size_t ANSWER_FIELDS = ANSWER_COLUMNS.size();
constexpr std::array<std::string_view, 2> SESSION_STATUSES{"completed", "stopped"};
// The session file's columns, in the game's order.
constexpr std::array<std::string_view, 12> SESSION_COLUMNS{
    "game",     "status",         "started_at",      "ended_at",      "duration_seconds",
    "language", "levels_cleared", "correct_actions", "wrong_actions", "hints_used",
    "restarts", "score"};
// The languages the game writes its sessions in.
constexpr std::array<std::string_view, 1> GAME_LANGUAGES{"ko"};
// A whole number in a record: digits only, short enough for 64 bits.
constexpr std::size_t MAX_NUMBER_DIGITS = 18;

// Splits one CSV line (without its CR LF); nothing when its quoting is broken.
std::optional<std::vector<std::string>> split_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    std::size_t i = 0;
    for (;;) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    return std::nullopt;  // no closing quote
                }
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != ',') {
                return std::nullopt;  // text after the closing quote
            }
        } else {
            while (i < line.size() && line[i] != ',') {
                if (line[i] == '"') {
                    return std::nullopt;  // a quote inside an unquoted field
                }
                field += line[i++];
            }
        }
        fields.push_back(field);
        if (i >= line.size()) {
            return fields;
        }
        ++i;  // the comma
    }
}

bool is_count(std::string_view text) {
    if (text.empty() || text.size() > MAX_NUMBER_DIGITS) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string column_problem(std::string_view column, std::string_view what) {
    return std::string(column) + " 값이 " + std::string(what) + "이 아닙니다.";
}

// The options a question of this kind can show, as the game words them; none for a kind
// the game does not ask.
std::vector<std::string> options_for_kind(std::string_view kind) {
    std::vector<std::string> options;
    if (kind == "time") {
        options.assign(TIMES.begin(), TIMES.end());
    } else if (kind == "relation") {
        options.assign(RELATIONS.begin(), RELATIONS.end());
    } else if (kind == "both") {
        for (const std::string_view time : TIMES) {
            for (const std::string_view relation : RELATIONS) {
                options.push_back(std::string(time) + " " + std::string(relation));
            }
        }
    }
    return options;
}

// The first control character's field, when one holds any: a NUL would end the text
// in one database and not the other.
std::optional<std::size_t> field_with_control(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (const char c : fields[i]) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                return i;
            }
        }
    }
    return std::nullopt;
}

std::string session_problem(const std::vector<std::string>& fields) {
    if (fields[0] != GAME_SESSION_NAME) {
        return "game 값이 이 게임의 이름이 아닙니다.";
    }
    bool known_status = false;
    for (const std::string_view status : SESSION_STATUSES) {
        known_status = known_status || fields[1] == status;
    }
    if (!known_status) {
        return "status 값은 completed 또는 stopped여야 합니다.";
    }
    if (!is_record_time(fields[2])) {
        return column_problem("started_at", "YYYY-MM-DDTHH:MM:SS 시각");
    }
    if (!is_record_time(fields[3])) {
        return column_problem("ended_at", "YYYY-MM-DDTHH:MM:SS 시각");
    }
    if (!is_count(fields[4])) {
        return column_problem("duration_seconds", "0 이상의 정수");
    }
    if (std::find(GAME_LANGUAGES.begin(), GAME_LANGUAGES.end(), fields[5]) ==
        GAME_LANGUAGES.end()) {
        return "language 값이 이 게임이 쓰는 언어(ko)가 아닙니다.";
    }
    static constexpr std::array<std::string_view, 6> COUNT_COLUMNS{
        "levels_cleared", "correct_actions", "wrong_actions", "hints_used", "restarts", "score"};
    for (std::size_t i = 0; i < COUNT_COLUMNS.size(); ++i) {
        if (!is_count(fields[6 + i])) {
            return column_problem(COUNT_COLUMNS[i], "0 이상의 정수");
        }
    }
    return {};
}

std::string answer_problem(const std::vector<std::string>& fields) {
    if (!is_record_time(fields[0])) {
        return column_problem("session_started_at", "YYYY-MM-DDTHH:MM:SS 시각");
    }
    if (!is_count(fields[1]) || std::stoll(fields[1]) < 1 || std::stoll(fields[1]) > TOTAL_LEVELS) {
        return column_problem("level", "1부터 " + std::to_string(TOTAL_LEVELS) + "까지의 정수");
    }
    if (!is_count(fields[2])) {
        return column_problem("question", "0 이상의 정수");
    }
    if (fields[7] != "0" && fields[7] != "1") {
        return column_problem("correct", "0 또는 1");
    }
    if (!is_count(fields[8])) {
        return column_problem("response_ms", "0 이상의 정수");
    }
    const std::vector<std::string> options = options_for_kind(fields[3]);
    if (options.empty()) {
        return "kind 값은 time, relation, both 가운데 하나여야 합니다.";
    }
    if (fields[4].empty() || !medicine_name_problem(fields[4]).empty()) {
        return "medicine 값이 약 이름의 규칙(한글, 영문, 숫자, 띄어쓰기와 ( ) - ·, 12자까지)에 "
               "맞지 않습니다.";
    }
    const auto is_option = [&](const std::string& value) {
        return std::find(options.begin(), options.end(), value) != options.end();
    };
    // The game writes an empty choice for an answer it could not place.
    if (!fields[5].empty() && !is_option(fields[5])) {
        return "chosen 값이 이 종류의 질문에 있는 보기가 아닙니다.";
    }
    if (!is_option(fields[6])) {
        return "answer 값이 이 종류의 질문에 있는 보기가 아닙니다.";
    }
    if ((fields[7] == "1") != (fields[5] == fields[6])) {
        return "correct 값이 chosen과 answer가 같은지와 맞지 않습니다.";
    }
    return {};
}

}  // namespace

std::optional<RecordFile> record_file_named(std::string_view name) {
    if (name == SESSION_FILE_NAME) {
        return RecordFile::sessions;
    }
    if (name == ANSWER_FILE_NAME) {
        return RecordFile::answers;
    }
    return std::nullopt;
}

bool is_record_id(std::string_view id, RecordFile file) {
    constexpr std::size_t HEX = 32;
    if (id.size() < HEX + 2 || id[HEX] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < HEX; ++i) {
        const char c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    const std::string_view tail = id.substr(HEX + 1);
    if (file == RecordFile::sessions) {
        return tail == "s";
    }
    const std::string_view number = tail.substr(1);
    return tail[0] == 'a' && is_count(number) && number.size() <= 9 && number[0] != '0';
}

LineCheck check_record_line(RecordFile file, std::string_view text) {
    LineCheck check;
    if (text.size() < 2 || !text.ends_with("\r\n")) {
        check.problem = "기록 줄이 CR LF로 끝나지 않습니다.";
        return check;
    }
    const std::string_view line = text.substr(0, text.size() - 2);
    // One line: the game's fields never hold a line break.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
        check.problem = "기록이 한 줄이 아닙니다.";
        return check;
    }
    const auto fields = split_fields(line);
    if (!fields) {
        check.problem = "기록 줄의 따옴표가 맞지 않습니다.";
        return check;
    }
    const std::size_t expected = file == RecordFile::sessions ? SESSION_FIELDS : ANSWER_FIELDS;
    if (fields->size() != expected) {
        check.problem = "항목 수가 " + std::to_string(expected) + "개가 아닙니다 (" +
                        std::to_string(fields->size()) + "개).";
        return check;
    }
    if (const auto field = field_with_control(*fields)) {
        const std::string_view column =
            file == RecordFile::sessions ? SESSION_COLUMNS[*field] : ANSWER_COLUMNS[*field];
        check.problem = std::string(column) + " 값에 제어 문자가 있습니다.";
        return check;
    }
    check.problem =
        file == RecordFile::sessions ? session_problem(*fields) : answer_problem(*fields);
    if (check.problem.empty()) {
        check.started_at = file == RecordFile::sessions ? (*fields)[2] : (*fields)[0];
        if (file == RecordFile::answers && (*fields)[2] == std::to_string(TRIALS_PER_LEVEL)) {
            check.finished_level = std::stoi((*fields)[1]);
        }
    }
    return check;
}

std::string file_header(RecordFile file) {
    if (file == RecordFile::sessions) {
        return SessionLogger::header_record();
    }
    // The logger writes the session's start itself, then the row's names.
    AnswerRow columns;
    for (std::size_t i = 1; i < ANSWER_COLUMNS.size(); ++i) {
        columns.emplace_back(std::string(ANSWER_COLUMNS[i]), std::string());
    }
    return SessionLogger::answer_header_record(columns);
}

}  // namespace byeorisom::server
