// The browser build reads the player's medicine list from its page each time a new game
// starts: the levels then draw from it and the answer log names its medicines; a list the
// page cannot give, or one that breaks the rules, plays the built-in table.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/game_fixture.hpp"
#include "web_dom_overlay.hpp"

namespace byeorisom::test {
namespace {

const std::string THREE =
    R"([{"name":"혈압약","time":"아침","rule":"식후"},{"name":"당뇨약","time":"저녁","rule":"식전"},)"
    R"({"name":"수면제","time":"밤","rule":"자기 전"}])";

// A page with a bridge and a medicine list; it counts how often the game asked for it.
class ListPage : public HostPage {
  public:
    std::deque<std::string> actions;
    std::optional<std::string> list_json;
    int list_reads = 0;

    std::optional<CanvasMetrics> canvas_metrics() override { return std::nullopt; }
    bool has_bridge() override { return true; }
    bool focus_canvas() override { return true; }
    std::optional<std::string> consume_action() override {
        if (actions.empty()) {
            return std::nullopt;
        }
        std::string word = actions.front();
        actions.pop_front();
        return word;
    }
    bool set_state(const std::string&, const std::string&) override { return true; }
    std::optional<std::string> medicines_json() override {
        ++list_reads;
        return list_json;
    }
};

class PageMedicines : public GameFixture {
  protected:
    void SetUp() override {
        make_game(&page);
        apply_web_dom_overlay(*game, "vantel_55");
    }

    // Back to the menu if need be, then a new game by the page's `word`; the names its first
    // study screen lists.
    std::set<std::string> start_and_study_names(const std::string& word = "start") {
        if (game->state != GameState::menu) {
            push_key(SDLK_ESCAPE);
            step();
        }
        EXPECT_EQ(game->state, GameState::menu);
        page.actions.push_back(word);
        step();
        EXPECT_TRUE(game->level_study_active());
        std::set<std::string> names;
        for (const Medicine& medicine : game->level_manager.plan) {
            names.emplace(medicine.name);
        }
        return names;
    }

    ListPage page;
};

TEST_F(PageMedicines, EachNewGameReadsThePagesListAndFallsBackToTheTable) {
    const std::set<std::string> own = {"혈압약", "당뇨약", "수면제"};
    std::set<std::string> table;
    for (const Medicine& medicine : MEDICINES) {
        table.emplace(medicine.name);
    }
    struct Case {
        const char* what;
        std::optional<std::string> json;
        std::string word;
        bool own_list;
    };
    const Case cases[] = {
        {"the page's list", THREE, "start", true},
        {"the page's list, from a later level", THREE, "continue:9", true},
        {"no list kept", "null", "start", false},
        {"no page object", std::nullopt, "start", false},
        {"not JSON", "[{", "start", false},
        {"a hostile name",
         R"([{"name":"<img src=x onerror=alert(1)>","time":"밤","rule":"식전"},)"
         R"({"name":"약","time":"밤","rule":"식전"}])",
         "start", false},
        {"one medicine only", R"([{"name":"혈압약","time":"아침","rule":"식후"}])", "start", false},
        {"the list again after a refused one", THREE, "start", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.list_json = c.json;
        const int reads = page.list_reads;
        const std::set<std::string> names = start_and_study_names(c.word);
        EXPECT_EQ(page.list_reads, reads + 1) << "read once as the game starts";
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names) {
            EXPECT_EQ((c.own_list ? own : table).count(name), 1u) << name;
        }
        if (c.own_list) {
            EXPECT_EQ(names.size(), game->level_manager.current_level < 7 ? 2u : 3u);
        }
    }
}

// The list is read when a game starts, not in its middle: a list changed while a game goes
// on reaches the next game only. The answer log's medicine column names the page's medicines.
TEST_F(PageMedicines, TheListStaysForTheWholeGameAndTheAnswerLogNamesIt) {
    page.list_json = THREE;
    start_and_study_names();
    page.list_json = "null";
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(game->level_study_active());
        for (const std::string& line : game->level_manager.study_screens.at(0).lines) {
            if (line.find(" - ") != std::string::npos) {
                EXPECT_TRUE(line == "혈압약 - 아침 식후" || line == "당뇨약 - 저녁 식전" ||
                            line == "수면제 - 밤 자기 전")
                    << line;
            }
        }
        push_key(SDLK_SPACE);
        step();
        for (int question = 0; question < 5; ++question) {
            page.actions.push_back("choose:" + std::to_string(question % 2));
            step();
            ASSERT_EQ(game->state, GameState::feedback);
            run_out_feedback();
        }
        ASSERT_EQ(game->state, GameState::level_complete);
        page.actions.push_back("next");
        step();
    }
    EXPECT_EQ(page.list_reads, 1);

    std::ifstream file(answer_file(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::size_t rows = 0;
    for (std::size_t start = bytes.find("\r\n") + 2; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::vector<std::string> fields;
        std::size_t from = start;
        for (std::size_t comma; (comma = bytes.find(',', from)) < end; from = comma + 1) {
            fields.push_back(bytes.substr(from, comma - from));
        }
        fields.push_back(bytes.substr(from, end - from));
        ASSERT_EQ(fields.size(), 9u);
        EXPECT_TRUE(fields[4] == "혈압약" || fields[4] == "당뇨약" || fields[4] == "수면제")
            << fields[4];
        ++rows;
        start = end + 2;
    }
    EXPECT_EQ(rows, 15u);
}

}  // namespace
}  // namespace byeorisom::test
