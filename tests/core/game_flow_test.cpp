// The flow's rules without a window: every input in every screen, as a table of cases,
// and the page's words. Input that does not apply is dropped and changes nothing.
#include "game_flow.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace byeorisom {
namespace {

enum class Screen {
    menu,
    level_study,
    question_study,
    answering,
    feedback,
    level_complete,
    game_complete,
    license
};

// Counts the session rows handed over; answer rows and the open session's copy aside.
struct CountingStore : RecordStore {
    int* session_rows;
    explicit CountingStore(int* rows) : session_rows(rows) {}
    bool append(const std::string& file_name, const std::string&, const std::string&,
                const std::string&) override {
        if (file_name.ends_with("_sessions.csv")) {
            ++*session_rows;
        }
        return true;
    }
    void keep_open(const std::string&, const std::string&, const std::string&,
                   const std::string&) override {}
    void drop_open(const std::string&) override {}
};

SessionLoggerOptions counting_options(const support::TempFolder& folder, int* records) {
    SessionLoggerOptions options;
    options.log_dir = folder.path().string();
    options.store = std::make_shared<CountingStore>(records);
    return options;
}

struct Flow {
    support::TempFolder folder{"byeorisom-flow"};
    int records = 0;
    GameFlow flow{FlowSettings{"flow_test", 2}, 20250314, counting_options(folder, &records)};

    // Brings the flow to `screen` the way play would (a session is open in play).
    void reach(Screen screen) {
        if (screen == Screen::menu) {
            return;
        }
        if (screen == Screen::license) {
            flow.state = GameState::license;
            return;
        }
        flow.start_level(0);
        if (screen == Screen::level_study) {
            return;
        }
        flow.apply(action_of(ActionKind::go_on));  // past the medicines to memorise
        if (screen == Screen::question_study) {
            flow.study_phase = true;
        } else if (screen == Screen::feedback) {
            flow.apply(action_of(ActionKind::go_on));
        } else if (screen == Screen::level_complete) {
            flow.state = GameState::level_complete;
        } else if (screen == Screen::game_complete) {
            flow._finish_session("completed");
            flow.state = GameState::game_complete;
        }
        records = 0;
    }
};

Action key(ActionKind kind) {
    return action_of(kind);
}
Action press_at(Point at) {
    Action action = action_of(ActionKind::go_on, InputSource::pointer);
    action.at = at;
    return action;
}
Action arrow(ArrowKey way) {
    Action action = action_of(ActionKind::move_focus);
    action.arrow = way;
    return action;
}
Action wheel(int steps) {
    Action action = action_of(ActionKind::scroll);
    action.wheel_steps = steps;
    return action;
}
Action word(const char* text) {
    return *action_for_word(text);
}

const Point ON_SECOND_OPTION{-1, -1};  // stands for the centre of option 1, found at run time
const Point BESIDE_OPTIONS{0, 0};

TEST(GameFlowTest, EveryInputInEveryScreen) {
    struct Case {
        const char* name;
        Screen screen;
        Action action;
        bool applied;
        GameState state;
        int records;  // session rows written by this action
        std::function<void(const GameFlow&)> more = {};
    };
    const std::vector<Case> cases{
        {"menu: I opens the guide", Screen::menu, key(ActionKind::guide), true, GameState::license,
         0},
        {"menu: Escape", Screen::menu, key(ActionKind::back), false, GameState::menu, 0},
        {"menu: arrow", Screen::menu, arrow(ArrowKey::right), false, GameState::menu, 0},
        {"menu: wheel", Screen::menu, wheel(-3), false, GameState::menu, 0},
        {"menu: Space starts", Screen::menu, key(ActionKind::go_on), true, GameState::playing, 0,
         [](const GameFlow& f) { EXPECT_TRUE(f.session_active && f.level_study_active()); }},
        {"menu: a press starts", Screen::menu, press_at(BESIDE_OPTIONS), true, GameState::playing,
         0},
        {"menu: start", Screen::menu, word("start"), true, GameState::playing, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.level_manager.current_level, 0); }},
        {"menu: next dropped", Screen::menu, word("next"), false, GameState::menu, 0},
        {"menu: menu dropped", Screen::menu, word("menu"), false, GameState::menu, 0},
        {"level study: Space shows the question", Screen::level_study, key(ActionKind::go_on), true,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_TRUE(f.answering()); }},
        {"level study: a press too", Screen::level_study, press_at(BESIDE_OPTIONS), true,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_TRUE(f.answering()); }},
        {"level study: arrow", Screen::level_study, arrow(ArrowKey::right), false,
         GameState::playing, 0},
        {"level study: Escape stops", Screen::level_study, key(ActionKind::back), true,
         GameState::menu, 1},
        {"level study: menu dropped", Screen::level_study, word("menu"), false, GameState::playing,
         0},
        {"level study: start dropped", Screen::level_study, word("start"), false,
         GameState::playing, 0},
        {"question study: Space closes the panel", Screen::question_study, key(ActionKind::go_on),
         true, GameState::playing, 0, [](const GameFlow& f) { EXPECT_FALSE(f.study_phase); }},
        {"question study: a press too", Screen::question_study, press_at(BESIDE_OPTIONS), true,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_FALSE(f.study_phase); }},
        {"question study: studied closes the panel", Screen::question_study, word("studied"), true,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_TRUE(f.answering()); }},
        {"level study: studied shows the question", Screen::level_study, word("studied"), true,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_TRUE(f.answering()); }},
        {"answering: studied never answers", Screen::answering, word("studied"), false,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_EQ(f.total_trials, 0); }},
        {"feedback: studied dropped", Screen::feedback, word("studied"), false, GameState::feedback,
         0},
        {"menu: studied dropped", Screen::menu, word("studied"), false, GameState::menu, 0},
        {"level complete: studied dropped", Screen::level_complete, word("studied"), false,
         GameState::level_complete, 0},
        {"answering: arrow moves the focus", Screen::answering, arrow(ArrowKey::right), true,
         GameState::playing, 0, [](const GameFlow& f) { EXPECT_EQ(f.keyboard_focus_index, 1); }},
        {"answering: Space chooses the focused option", Screen::answering, key(ActionKind::go_on),
         true, GameState::feedback, 0, [](const GameFlow& f) { EXPECT_EQ(f.total_trials, 1); }},
        {"answering: a press on an option chooses it", Screen::answering,
         press_at(ON_SECOND_OPTION), true, GameState::feedback, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.total_trials, 1); }},
        {"answering: a press beside the options", Screen::answering, press_at(BESIDE_OPTIONS),
         false, GameState::playing, 0, [](const GameFlow& f) { EXPECT_EQ(f.total_trials, 0); }},
        {"answering: I", Screen::answering, key(ActionKind::guide), false, GameState::playing, 0},
        {"answering: Escape stops", Screen::answering, key(ActionKind::back), true, GameState::menu,
         1},
        {"feedback: Space", Screen::feedback, key(ActionKind::go_on), false, GameState::feedback, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.total_trials, 1); }},
        {"feedback: a press", Screen::feedback, press_at(ON_SECOND_OPTION), false,
         GameState::feedback, 0},
        {"feedback: Escape stops, the toast runs out on the menu", Screen::feedback,
         key(ActionKind::back), true, GameState::menu, 1,
         [](const GameFlow& f) { EXPECT_GT(f.feedback_timer, 0); }},
        {"feedback: menu dropped", Screen::feedback, word("menu"), false, GameState::feedback, 0},
        {"level complete: Space starts the next level", Screen::level_complete,
         key(ActionKind::go_on), true, GameState::playing, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.level_manager.current_level, 1); }},
        {"level complete: a press too", Screen::level_complete, press_at(BESIDE_OPTIONS), true,
         GameState::playing, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.level_manager.current_level, 1); }},
        {"level complete: next", Screen::level_complete, word("next"), true, GameState::playing, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.level_manager.current_level, 1); }},
        {"level complete: Escape", Screen::level_complete, key(ActionKind::back), false,
         GameState::level_complete, 0},
        {"level complete: menu stops", Screen::level_complete, word("menu"), true, GameState::menu,
         1, [](const GameFlow& f) { EXPECT_TRUE(f.summary_lines.empty()); }},
        {"level complete: start dropped", Screen::level_complete, word("start"), false,
         GameState::level_complete, 0},
        {"game complete: Space", Screen::game_complete, key(ActionKind::go_on), true,
         GameState::menu, 0},
        {"game complete: a press", Screen::game_complete, press_at(BESIDE_OPTIONS), true,
         GameState::menu, 0},
        {"game complete: menu writes no second row", Screen::game_complete, word("menu"), true,
         GameState::menu, 0},
        {"game complete: Escape", Screen::game_complete, key(ActionKind::back), false,
         GameState::game_complete, 0},
        {"game complete: next dropped", Screen::game_complete, word("next"), false,
         GameState::game_complete, 0},
        {"guide: Space", Screen::license, key(ActionKind::go_on), false, GameState::license, 0},
        {"guide: a press keeps the scroll", Screen::license, press_at(BESIDE_OPTIONS), true,
         GameState::menu, 0, [](const GameFlow& f) { EXPECT_EQ(f.license_scroll_offset, 2); }},
        {"guide: Escape keeps the scroll", Screen::license, key(ActionKind::back), true,
         GameState::menu, 0, [](const GameFlow& f) { EXPECT_EQ(f.license_scroll_offset, 2); }},
        {"guide: menu leaves from the top", Screen::license, word("menu"), true, GameState::menu, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.license_scroll_offset, 0); }},
        {"guide: wheel toward the user", Screen::license, wheel(-3), true, GameState::license, 0,
         [](const GameFlow& f) { EXPECT_EQ(f.license_scroll_offset, 5); }},
        {"guide: wheel away stops at the start", Screen::license, wheel(9), true,
         GameState::license, 0, [](const GameFlow& f) { EXPECT_EQ(f.license_scroll_offset, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        f.reach(c.screen);
        f.flow.license_scroll_offset = 2;
        Action action = c.action;
        if (action.at && *action.at == ON_SECOND_OPTION && f.flow.option_rects.size() > 1) {
            action.at = f.flow.option_rects[1].center();
        }
        EXPECT_EQ(f.flow.apply(action), c.applied);
        EXPECT_EQ(state_name(f.flow.state), state_name(c.state));
        EXPECT_EQ(f.records, c.records);
        if (c.more) {
            c.more(f.flow);
        }
    }
}

TEST(GameFlowTest, PageWords) {
    struct Case {
        const char* word;
        bool known;
    };
    for (const Case& c : std::vector<Case>{{"start", true},
                                           {"next", true},
                                           {"menu", true},
                                           {"studied", true},
                                           {"slow:1", true},
                                           {"slow:0", true},
                                           {"keys", true},
                                           {"slow:2", false},
                                           {"Start", false},
                                           {"", false},
                                           {"restart", false}}) {
        EXPECT_EQ(action_for_word(c.word).has_value(), c.known) << c.word;
    }
    EXPECT_EQ(action_for_word("start")->new_game_level, 0);
    EXPECT_FALSE(action_for_word("next")->new_game_level.has_value());
}

// Each meaning is one transition, whatever input asks for it: every way to the menu, to the
// next level or into a new game leaves the flow in the same state; only the page's buttons
// also clear what the last screens left (the toast, the summary, the guide's scroll).
TEST(GameFlowTest, EveryWayToOneMeaningEndsTheSame) {
    enum class Meaning { menu, next_level, new_game };
    struct Case {
        const char* name;
        Screen screen;
        Action action;
        Meaning meaning;
        int records;    // session rows written
        int level = 0;  // next level and new game: the 0-based level that starts
    };
    const std::vector<Case> cases{
        {"Escape in play", Screen::answering, key(ActionKind::back), Meaning::menu, 1},
        {"Escape during the toast", Screen::feedback, key(ActionKind::back), Meaning::menu, 1},
        {"the page's stop", Screen::feedback, word("stop"), Meaning::menu, 1},
        {"the page's menu on a level summary", Screen::level_complete, word("menu"), Meaning::menu,
         1},
        {"the page's menu on the final summary", Screen::game_complete, word("menu"), Meaning::menu,
         0},
        {"Space on the final summary", Screen::game_complete, key(ActionKind::go_on), Meaning::menu,
         0},
        {"Escape on the guide", Screen::license, key(ActionKind::back), Meaning::menu, 0},
        {"a press on the guide", Screen::license, press_at(BESIDE_OPTIONS), Meaning::menu, 0},
        {"the page's menu on the guide", Screen::license, word("menu"), Meaning::menu, 0},
        {"Space on a level summary", Screen::level_complete, key(ActionKind::go_on),
         Meaning::next_level, 0, 1},
        {"a press on a level summary", Screen::level_complete, press_at(BESIDE_OPTIONS),
         Meaning::next_level, 0, 1},
        {"the page's next", Screen::level_complete, word("next"), Meaning::next_level, 0, 1},
        {"Space on the menu", Screen::menu, key(ActionKind::go_on), Meaning::new_game, 0, 0},
        {"a press on the menu", Screen::menu, press_at(BESIDE_OPTIONS), Meaning::new_game, 0, 0},
        {"the page's start", Screen::menu, word("start"), Meaning::new_game, 0, 0},
        {"the page's continue:7", Screen::menu, word("continue:7"), Meaning::new_game, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        f.reach(c.screen);
        // What the game so far, and a screen left for the menu, may have left behind.
        f.flow.total_score = 7;
        f.flow.total_trials = 9;
        if (c.meaning != Meaning::next_level) {
            f.flow.license_scroll_offset = 4;
            f.flow.summary_lines = {"이번 단계 점수 3 / 5"};
            if (c.screen != Screen::feedback) {
                f.flow.feedback_text = "맞았습니다.";
                f.flow.feedback_timer = 30;
            }
        }
        ASSERT_TRUE(f.flow.apply(c.action));
        EXPECT_EQ(f.records, c.records);
        // The page's stop is Escape's twin; its other buttons start clean.
        const bool clears =
            c.action.source == InputSource::page && c.action.kind != ActionKind::stop;
        if (clears || c.meaning == Meaning::next_level) {
            // A next level has nothing left to clear.
            EXPECT_FALSE(f.flow.feedback_timer > 0 || !f.flow.feedback_text.empty())
                << "no toast is left over";
            EXPECT_EQ(f.flow.license_scroll_offset, 0);
            EXPECT_TRUE(f.flow.summary_lines.empty());
        } else {
            // A key or a press lets the toast run out and keeps the guide where it was.
            EXPECT_GT(f.flow.feedback_timer, 0);
            EXPECT_EQ(f.flow.license_scroll_offset, 4);
        }
        if (c.meaning == Meaning::menu) {
            EXPECT_EQ(state_name(f.flow.state), state_name(GameState::menu));
            EXPECT_FALSE(f.flow.session_active);
            continue;
        }
        EXPECT_EQ(state_name(f.flow.state), state_name(GameState::playing));
        EXPECT_TRUE(f.flow.session_active);
        EXPECT_TRUE(f.flow.level_study_active());
        EXPECT_EQ(f.flow.level_manager.current_level, c.level);
        EXPECT_EQ(f.flow.pending_advance, false);
        EXPECT_EQ(f.flow.chosen_option, -1);
        // A new game counts from 0; the next level keeps the game's totals.
        const bool new_game = c.meaning == Meaning::new_game;
        EXPECT_EQ(f.flow.total_score, new_game ? 0 : 7);
        EXPECT_EQ(f.flow.total_trials, new_game ? 0 : 9);
    }
}

// Keeps the answer log's lines, to read each answer's response time.
struct AnswerStore : RecordStore {
    std::vector<std::string>* answers;
    explicit AnswerStore(std::vector<std::string>* lines) : answers(lines) {}
    bool append(const std::string& file_name, const std::string&, const std::string& record,
                const std::string&) override {
        if (!file_name.ends_with("_sessions.csv")) {
            answers->push_back(record);
        }
        return true;
    }
    void keep_open(const std::string&, const std::string&, const std::string&,
                   const std::string&) override {}
    void drop_open(const std::string&) override {}
};

// 천천히 보기: the toast shows its usual frames, then stays until 다음 (a key, a press or the
// page's button; the answer's own second tap before that is dropped); the answer's response
// time is the answer's, not the wait. Off, the toast's frames are exactly the usual ones.
TEST(GameFlowTest, SlowFeedbackWaitsForNextAndKeepsTheAnswersTime) {
    struct Case {
        const char* name;
        bool slow;
        Action next;  // what the player does once the toast waits
    };
    const std::vector<Case> cases{
        {"off", false, key(ActionKind::go_on)},
        {"on, Space", true, key(ActionKind::go_on)},
        {"on, a press anywhere", true, press_at(BESIDE_OPTIONS)},
        {"on, the page's 다음", true, word("next")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempFolder folder{"byeorisom-slow"};
        std::vector<std::string> answers;
        SessionLoggerOptions options;
        options.log_dir = folder.path().string();
        options.store = std::make_shared<AnswerStore>(&answers);
        std::int64_t now_ms = 1000;
        GameFlow flow{FlowSettings{"flow_test", 2}, 20250314, options, [&] { return now_ms; }};
        ASSERT_TRUE(flow.apply(word(c.slow ? "slow:1" : "slow:0")));
        flow.start_level(0);
        flow.apply(key(ActionKind::go_on));  // past the medicines
        flow._note_question_shown();
        now_ms += 2500;
        ASSERT_TRUE(flow.apply(key(ActionKind::go_on)));  // the answer, after 2.5 s
        ASSERT_EQ(flow.state, GameState::feedback);
        // The frame of the answer counts once; the toast then shows FEEDBACK_FRAMES - 1 frames.
        int toast_frames = 0;
        for (int frame = 0; frame < 10 * 60 && flow.state == GameState::feedback; ++frame) {
            flow.update();
            if (flow.state == GameState::feedback && flow.feedback_timer > 0) {
                ++toast_frames;
            }
            if (frame == 0) {
                EXPECT_FALSE(flow.apply(press_at(BESIDE_OPTIONS))) << "a double tap is no 다음";
                EXPECT_FALSE(flow.toast_waits());
            }
            now_ms += 16;
        }
        if (!c.slow) {
            EXPECT_EQ(toast_frames, FEEDBACK_FRAMES - 1);
            EXPECT_EQ(flow.state, GameState::playing) << "the next question came by itself";
            EXPECT_FALSE(flow.toast_waits());
        } else {
            // Ten seconds on, the toast is still there, its text and timer kept.
            EXPECT_EQ(flow.state, GameState::feedback);
            EXPECT_TRUE(flow.toast_waits());
            EXPECT_EQ(flow.feedback_timer, 1);
            EXPECT_FALSE(flow.apply(arrow(ArrowKey::right))) << "arrows do not move on";
            EXPECT_FALSE(flow.apply(word("studied")));
            ASSERT_TRUE(flow.apply(c.next));
            EXPECT_EQ(flow.state, GameState::playing);
            EXPECT_EQ(flow.feedback_timer, 0) << "the toast is gone with the next question";
            EXPECT_EQ(flow.level_manager.get_level_info().question, 2);
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].find(",2500"), std::string::npos)
            << "the response time is the answer's: " << answers[0];
    }
    // Turned off while the toast waits, the toast runs out and the game goes on.
    Flow f;
    f.flow.apply(word("slow:1"));
    f.reach(Screen::feedback);
    for (int frame = 0; frame < FEEDBACK_FRAMES; ++frame) {
        f.flow.update();
    }
    ASSERT_TRUE(f.flow.toast_waits());
    f.flow.apply(word("slow:0"));
    f.flow.update();
    EXPECT_EQ(f.flow.state, GameState::playing);
}

}  // namespace
}  // namespace byeorisom
