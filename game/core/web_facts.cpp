// web/shared/facts.js from the game's tables: every value comes from the table the game itself
// reads, so the page and the game cannot disagree.
#include "web_facts.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "constants.hpp"
#include "frame_view.hpp"
#include "language.hpp"
#include "medicine_list.hpp"
#include "page_record_store.hpp"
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

// An object of whole numbers, on one line.
std::string numbers(const std::vector<std::pair<std::string_view, int>>& rows) {
    std::string out = "{";
    for (const auto& [key, value] : rows) {
        out += quoted(key) + ": " + std::to_string(value) + ", ";
    }
    if (!rows.empty()) {
        out.erase(out.size() - 2);
    }
    return out + "}";
}

// The characters a medicine's name may hold, as [first, last] code points.
std::string name_characters() {
    std::string out = "[";
    for (const CodePointRange range : MEDICINE_NAME_CHARACTERS) {
        out += "\n    [" + std::to_string(static_cast<std::uint32_t>(range.first)) + ", " +
               std::to_string(static_cast<std::uint32_t>(range.last)) + "],";
    }
    out.pop_back();
    return out + "\n  ]";
}

// The record store's names by the keys the page reads them by.
std::vector<std::pair<std::string_view, std::string_view>> record_store_names() {
    const PageRecordStoreNames& names = PAGE_RECORD_STORE;
    return {{"database", names.database}, {"objectStore", names.object_store},
            {"idIndex", names.id_index},  {"journalKey", names.journal_key},
            {"openKey", names.open_key},  {"aliveKey", names.alive_key},
            {"tabLock", names.tab_lock}};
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
    const MedicineReasons& reasons = MEDICINE_REASONS_TO_RESIDENTS;
    const FontSizes fonts = font_sizes_for_height(FALLBACK_SCREEN_SIZE.height);
    const std::vector<std::pair<std::string, std::string>> fields{
        {"sessionFileName", quoted(SESSION_FILE_NAME)},
        {"answerFileName", quoted(ANSWER_FILE_NAME)},
        {"screenWidth", std::to_string(FALLBACK_SCREEN_SIZE.width)},
        {"screenHeight", std::to_string(FALLBACK_SCREEN_SIZE.height)},
        {"levelCount", std::to_string(TOTAL_LEVELS)},
        {"questionsPerLevel", std::to_string(TRIALS_PER_LEVEL)},
        {"doubleTapMs", std::to_string(DOUBLE_TAP_MS)},
        {"sessionColumns", list({columns.begin(), columns.end()})},
        {"answerColumns", list({ANSWER_COLUMNS.begin(), ANSWER_COLUMNS.end()})},
        // The game's own pixels: the top bar's box and the text sizes on the screen.
        {"topBar", numbers({{"left", TOP_BAR_MARGIN},
                            {"top", TOP_BAR_TOP},
                            {"width", FALLBACK_SCREEN_SIZE.width - 2 * TOP_BAR_MARGIN},
                            {"height", TOP_BAR_HEIGHT}})},
        {"textSizes",
         numbers({{"large", fonts.large}, {"medium", fonts.medium}, {"small", fonts.small}})},
        // The rules of a player's own medicine list and the reason 내 약 목록 gives for each break.
        {"medicineListMin", std::to_string(MEDICINE_LIST_MIN)},
        {"medicineListMax", std::to_string(MEDICINE_LIST_MAX)},
        {"medicineNameMax", std::to_string(MEDICINE_NAME_MAX_CHARACTERS)},
        {"medicineNameCharacters", name_characters()},
        {"medicineTimes", list({TIMES.begin(), TIMES.end()})},
        {"medicineRules", list({RELATIONS.begin(), RELATIONS.end()})},
        {"medicineRowWord", quoted(MEDICINE_ROW_WORD)},
        {"medicineReasons", map({{"tooMany", reasons.too_many},
                                 {"tooFew", reasons.too_few},
                                 {"unreadable", reasons.unreadable},
                                 {"noName", reasons.no_name},
                                 {"tooLong", reasons.too_long},
                                 {"badCharacter", reasons.bad_character},
                                 {"badTime", reasons.bad_time},
                                 {"badRule", reasons.bad_rule},
                                 {"sameName", reasons.same_name}})},
        // Where this browser keeps the game's records (a key name is followed by an id or
        // a tab's name).
        {"recordStore", map(record_store_names())},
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

std::string record_store_json() {
    std::string out = "{";
    for (const auto& [key, value] : record_store_names()) {
        out += quoted(key) + ":" + quoted(value) + ",";
    }
    out.back() = '}';
    return out;
}

}  // namespace byeorisom
