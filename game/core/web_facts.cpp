// web/facts.js from the game's tables: every value comes from the table the game itself
// reads, so the page and the game cannot disagree.
#include "web_facts.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "constants.hpp"
#include "frame_view.hpp"
#include "language.hpp"
#include "record_copies.hpp"
#include "shared_session_logger.hpp"
#include "web_payload.hpp"

namespace byeorisom {

namespace {

std::string quoted(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

std::string list(const std::vector<std::string_view>& items) {
    std::string out = "[";
    for (const std::string_view item : items) {
        out += "\n    " + quoted(item) + ",";
    }
    if (!items.empty()) {
        out.pop_back();
        out += "\n  ";
    }
    return out + "]";
}

std::string map(const std::vector<std::pair<std::string_view, std::string_view>>& rows) {
    std::string out = "{";
    for (const auto& [key, value] : rows) {
        out += "\n    " + quoted(key) + ": " + quoted(value) + ",";
    }
    if (!rows.empty()) {
        out.pop_back();
        out += "\n  ";
    }
    return out + "}";
}

// The guide text's lines as the player reads them; its closing line break ends the last.
std::vector<std::string_view> guide_lines() {
    std::vector<std::string_view> lines;
    std::string_view rest = LICENSE_TEXT;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return lines;
}

// The session file's column names, from the header the game writes.
std::vector<std::string> session_columns() {
    std::string header = SessionLogger::header_record();
    while (!header.empty() && (header.back() == '\n' || header.back() == '\r')) {
        header.pop_back();
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= header.size();) {
        const std::size_t end = std::min(header.find(',', start), header.size());
        names.push_back(header.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The names the typed frame gives its screens, in their order.
std::vector<std::string_view> screen_names() {
    std::vector<std::string_view> names;
    for (const ScreenKind screen :
         {ScreenKind::menu, ScreenKind::study, ScreenKind::question_study, ScreenKind::question,
          ScreenKind::feedback, ScreenKind::level_complete, ScreenKind::game_complete,
          ScreenKind::guide}) {
        names.push_back(screen_kind_name(screen));
    }
    return names;
}

// The replace rule of records of one id as nested lists of true and false.
std::string replace_rule() {
    const ReplaceTable table = replace_table();
    std::string out = "[";
    for (const auto& by_incoming : table) {
        out += "\n    [";
        for (const auto& by_order : by_incoming) {
            out += "[";
            for (const bool replaced : by_order) {
                out += replaced ? "true, " : "false, ";
            }
            out.erase(out.size() - 2);
            out += "], ";
        }
        out.erase(out.size() - 2);
        out += "],";
    }
    out.pop_back();
    return out + "\n  ]";
}

}  // namespace

std::string web_facts_js() {
    const std::vector<std::string> columns = session_columns();
    const std::vector<std::pair<std::string, std::string>> fields{
        {"sessionFileName", quoted(SESSION_FILE_NAME)},
        {"answerFileName", quoted(ANSWER_FILE_NAME)},
        {"screenWidth", std::to_string(FALLBACK_SCREEN_SIZE.width)},
        {"screenHeight", std::to_string(FALLBACK_SCREEN_SIZE.height)},
        {"levelCount", std::to_string(TOTAL_LEVELS)},
        {"questionsPerLevel", std::to_string(TRIALS_PER_LEVEL)},
        {"doubleTapMs", std::to_string(DOUBLE_TAP_MS)},
        {"sessionColumns", list({columns.begin(), columns.end()})},
        {"guideLines", list(guide_lines())},
        {"guideHeadings", list({GUIDE_HEADINGS.begin(), GUIDE_HEADINGS.end()})},
        // The typed frame's screen names, and every short text of the game by its key.
        {"screens", list(screen_names())},
        {"texts", map({TRANSLATIONS.begin(), TRANSLATIONS.end()})},
        // Whether a record takes the place of one of its id: [held recovered][incoming
        // recovered][incoming written earlier, at the same moment, later].
        {"recordReplaces", replace_rule()},
    };
    std::string out =
        "// The facts the page shares with the game, made from the game's own tables by\n"
        "// make_web_facts (cmake --build build --target web_facts). Do not edit: a test\n"
        "// fails when this copy differs from the tables. Texts are \\u escapes, so the\n"
        "// file reads the same whatever character set a page loads it with.\n"
        "export const FACTS = Object.freeze({\n";
    for (const auto& [name, value] : fields) {
        out += "  " + name + ": " + value + ",\n";
    }
    out.erase(out.size() - 2, 1);  // no comma after the last field
    return out + "});\n";
}

}  // namespace byeorisom
