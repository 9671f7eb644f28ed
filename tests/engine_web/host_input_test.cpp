// Whatever the host page sends or fails to send: words that are none of the actions, or an
// action in a state it does not apply to, change nothing in any state and write nothing; a
// missing page, a page whose every call fails, and canvas metrics with absent, NaN or
// infinite fields leave the game running, drawing and answering where the player pressed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/frame_probe.hpp"
#include "engine/game_fixture.hpp"
#include "web_dom_overlay.hpp"

namespace byeorisom::test {
namespace {

// Drives the web build of the game through a scripted page object: a test queues words or sets
// fault flags and canvas metrics on the page, and a frame step lets the game poll it. Effects are
// judged by comparing a snapshot of the game's fields, the session file's size and the page's call
// counters from before and after a frame. Places in the game are reached by keys and presses from
// the menu, with most of the toast run by update calls alone. The page is shared between fixture
// and game, so its flags, queue and metrics stay in force until a test changes them.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A page whose answers the test scripts: the words its consumeAction hands out, whether its
// bridge object is there, whether its calls fail, and the canvas metrics it publishes.
class ScriptedPage : public HostPage {
  public:
    // Handed out from the front, one per consume_action call. Without a bridge the words stay
    // queued.
    std::deque<std::string> words;
    bool bridge = true;
    bool calls_fail = false;
    std::optional<CanvasMetrics> metrics;
    // Counts successful calls only, so it stays 0 while calls fail or the bridge is absent.
    int focus_calls = 0;
    // Counts every attempt, even without a bridge or a queued word, which shows that the game
    // keeps asking.
    int consume_calls = 0;

    // Does not depend on bridge or calls_fail: a page with a fault still reports whatever metrics
    // the test set.
    std::optional<CanvasMetrics> canvas_metrics() override { return metrics; }
    bool has_bridge() override { return bridge; }
    bool focus_canvas() override {
        if (!bridge || calls_fail) {
            return false;
        }
        ++focus_calls;
        return true;
    }
    std::optional<std::string> consume_action() override {
        ++consume_calls;
        if (!bridge || words.empty()) {
            return std::nullopt;
        }
        std::string word = words.front();
        words.pop_front();
        // A call that fails on the page's side has taken the word all the same.
        if (calls_fail) {
            return std::nullopt;
        }
        return word;
    }
    // The texts are dropped; only success or failure goes back to the game.
    bool set_state(const std::string&, const std::string&) override {
        return bridge && !calls_fail;
    }
};

// Everything a carried-out action would change.
struct Snapshot {
    // The toast's timer is not among these fields: it falls with each update, so comparing it
    // would report a change for every word that arrives during feedback.
    GameState state;
    int level;
    int trial;
    int study_index;
    bool study_phase;
    bool session_active;
    int total_score;
    int total_trials;
    int license_scroll_offset;
    int keyboard_focus_index;
    std::vector<std::string> summary_lines;
    std::string feedback_text;
    // Compares every member, so a field added above is checked at once, but it must also be added
    // to snapshot() and to the printing operator below.
    bool operator==(const Snapshot&) const = default;
};

// Lets the test library print both sides of a failed comparison. Summary lines appear only as a
// count, so two snapshots that differ just in the text of those lines print alike.
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    return out << "state " << static_cast<int>(s.state) << ", level " << s.level << ", trial "
               << s.trial << ", study " << s.study_index << "/" << s.study_phase << ", session "
               << s.session_active << ", score " << s.total_score << "/" << s.total_trials
               << ", scroll " << s.license_scroll_offset << ", focus " << s.keyboard_focus_index
               << ", summary lines " << s.summary_lines.size() << ", feedback \"" << s.feedback_text
               << "\"";
}

// Shows a word in a failure message: its length, and its first bytes escaped.
std::string describe_word(const std::string& word) {
    std::string out = "word of " + std::to_string(word.size()) + " bytes \"";
    // Only 24 bytes are shown, because the longest words run to about a megabyte and would flood
    // the log.
    for (std::size_t i = 0; i < word.size() && i < 24; ++i) {
        // Where plain char is signed, a byte such as 0xff would be negative, fail the range test
        // for the wrong reason and print as ffffffff. Unsigned, it gives \xff.
        const auto byte = static_cast<unsigned char>(word[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            // An escape takes four characters and the terminator, so eight bytes are enough.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    // The dots mean that bytes were cut off: a word of exactly 24 bytes is shown whole, without
    // them.
    return out + (word.size() > 24 ? "...\"" : "\"");
}

// Words no state accepts: near misses of the three actions, numbers and other values as
// text, other languages, broken UTF-8 and very long text.
std::vector<std::string> unknown_words() {
    // Grows to 200,000 times 5 bytes, 1,000,000 in all: text that begins with a real action and
    // repeats it.
    std::string long_start;
    for (int i = 0; i < 200'000; ++i) {
        long_start += "start";
    }
    // The two words holding a NUL need their explicit lengths. Built from the literal alone,
    // "menu\0" would stop at the NUL and become the real action "menu", and "\0start" would become
    // an empty word.
    return {
        "Start",
        "START",
        "sTaRt",
        " start",
        "start ",
        "start\n",
        "\tnext",
        "Next",
        "MENU",
        std::string("menu\0", 5),
        std::string("\0start", 6),
        "restart",
        "game_over",
        "0",
        "1",
        "-1",
        "3.14",
        "1e9",
        "NaN",
        "true",
        "false",
        "null",
        "undefined",
        "[object Object]",
        "{\"action\": \"start\"}",
        "시작",
        "메인으로",
        "\xff\xfe\xfd",
        "st\xc3\x28rt",
        "\xc0\xafstart",
        "\xed\xa0\x80",
        std::string(1 << 20, 'a'),
        long_start,
    };
}

// The three actions with the states each applies to.
struct ActionWord {
    const char* word;
    std::vector<GameState> applies_in;
};
// The first test reads this table the other way round: a word whose row lacks the current state
// must be ignored there. In the guide, whose state is license, that holds for "start" and "next"
// but not for "menu".
const ActionWord ACTION_WORDS[] = {
    {"start", {GameState::menu}},
    {"next", {GameState::level_complete}},
    {"menu", {GameState::level_complete, GameState::game_complete, GameState::license}},
};

// Where the game is when a word arrives.
enum class Place { menu, guide, study_screen, question, feedback, level_summary, final_summary };

const char* place_name(Place place) {
    switch (place) {
        case Place::menu:
            return "menu";
        case Place::guide:
            return "guide";
        case Place::study_screen:
            return "study screen";
        case Place::question:
            return "question";
        case Place::feedback:
            return "feedback";
        case Place::level_summary:
            return "level summary";
        case Place::final_summary:
            return "final summary";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new place is left without a name.
    return "?";
}

// Fixture whose game talks to the scripted page. Tests that need a fresh game repeat the set-up's
// make_game, overlay and step calls in the same order.
class HostInput : public GameFixture {
  protected:
    void SetUp() override {
        // A fatal failure here ends the set-up, and the test body is then not run.
        ASSERT_TRUE(IS_WEB_PLATFORM);
        make_game(&page);
        apply_web_dom_overlay(*game, "vantel_55");
        step();
    }

    Snapshot snapshot() const {
        // Filled by position, so the order must match the members of Snapshot. Two neighbouring
        // ints swapped here would still compile and be printed under each other's label.
        return {game->state,
                game->level_manager.current_level,
                game->level_manager.current_trial_index,
                game->study_index,
                game->study_phase,
                game->session_active,
                game->total_score,
                game->total_trials,
                game->license_scroll_offset,
                game->keyboard_focus_index,
                game->summary_lines,
                game->feedback_text};
    }

    std::uintmax_t session_file_size() const {
        // The error_code overload does not throw when the file does not exist yet. That case
        // counts as size 0, so a first record still shows up as growth.
        std::error_code error;
        const auto size = fs::file_size(session_file(), error);
        return error ? 0 : size;
    }

    // The toast's countdown without drawing every frame; its last frame is drawn.
    void run_out_toast() {
        // With the timer at 3, two updates bring it to 1 and the step below runs the last count,
        // which leaves the feedback state. At 1 or less the loop is skipped and only the step
        // runs.
        while (game->feedback_timer > 1) {
            game->update();
        }
        step();
    }

    // Needs an open question and ends in feedback, so the toast must run out before the next call.
    // A failed assertion returns from this method alone, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void answer_rightly() {
        ASSERT_TRUE(answering());
        const int index = game->level_manager.get_current_trial().correct_index;
        const Point centre = game->option_rects.at(index).center();
        push_mouse(centre.x, centre.y);
        step();
        ASSERT_EQ(game->state, GameState::feedback);
    }

    // From the menu to `place`, by keys and presses as a player would.
    void go_to(Place place) {
        ASSERT_EQ(game->state, GameState::menu);
        if (place == Place::menu) {
            return;
        }
        if (place == Place::guide) {
            // The guide is a side branch from the menu; its state is called license.
            push_key(SDLK_i);
            step();
            ASSERT_EQ(game->state, GameState::license);
            return;
        }
        // The remaining places lie on one path, each reached by going on from the one before:
        // study screen, question, feedback, summary. The method returns as soon as the wanted one
        // is reached.
        push_key(SDLK_SPACE);
        step();
        if (place == Place::study_screen) {
            ASSERT_TRUE(game->level_study_active());
            return;
        }
        push_key(SDLK_SPACE);
        step();
        if (place == Place::question) {
            ASSERT_TRUE(answering());
            return;
        }
        // Answers the first question of the first level. The loop below must not answer it again.
        ASSERT_NO_FATAL_FAILURE(answer_rightly());
        if (place == Place::feedback) {
            return;
        }
        // A level summary needs one finished level, the final summary all of them.
        const int levels = place == Place::level_summary ? 1 : TOTAL_LEVELS;
        for (int level = 0; level < levels; ++level) {
            if (level > 0) {
                push_key(SDLK_SPACE);  // the summary, then the study screen
                step();
                push_key(SDLK_SPACE);
                step();
            }
            for (int question = 0; question < TRIALS_PER_LEVEL; ++question) {
                // Skipped only for the question already answered above, whose toast is still
                // running. Answering there would fail, since no question is open during feedback.
                if (level > 0 || question > 0) {
                    ASSERT_NO_FATAL_FAILURE(answer_rightly());
                }
                ASSERT_NO_FATAL_FAILURE(run_out_toast());
            }
        }
        ASSERT_EQ(game->state, place == Place::level_summary ? GameState::level_complete
                                                             : GameState::game_complete);
    }

    // Hands the words to the page one per frame; none may change anything.
    void expect_ignored(const std::vector<std::string>& words) {
        for (const std::string& word : words) {
            // Taken afresh for each word, so a change is blamed on the word that caused it and not
            // on those after it.
            const Snapshot before = snapshot();
            const std::uintmax_t file_size = session_file_size();
            const int focus_calls = page.focus_calls;
            page.words.push_back(word);
            step();
            // An empty queue proves that the game asked for the word in this frame. Without this
            // check, a game that never polled the page would pass all the comparisons below.
            EXPECT_TRUE(page.words.empty()) << describe_word(word) << " was not taken";
            EXPECT_EQ(snapshot(), before) << describe_word(word);
            EXPECT_EQ(session_file_size(), file_size) << describe_word(word) << " wrote a record";
            // The focus moves when an action is carried out, as the test with a real "start"
            // shows, so a higher count would reveal a word that was accepted without changing the
            // snapshot.
            EXPECT_EQ(page.focus_calls, focus_calls)
                << describe_word(word) << " gave the canvas the focus as if carried out";
        }
    }

    ScriptedPage page;
};

TEST_F(HostInput, WordsThatAreNoActionOrDoNotApplyChangeNothingInAnyState) {
    for (const Place place : {Place::menu, Place::guide, Place::study_screen, Place::question,
                              Place::feedback, Place::level_summary, Place::final_summary}) {
        SCOPED_TRACE(place_name(place));
        // Each place starts from a new game, because go_to requires the menu. Records left by
        // earlier places do no harm, as the file's size is compared only around each word.
        make_game(&page);
        apply_web_dom_overlay(*game, "vantel_55");
        step();
        ASSERT_NO_FATAL_FAILURE(go_to(place));

        std::vector<std::string> words = unknown_words();
        for (const ActionWord& action : ACTION_WORDS) {
            bool applies = false;
            for (const GameState state : action.applies_in) {
                applies = applies || state == game->state;
            }
            // At the final summary this adds "start" and "next"; at a level summary only "start".
            if (!applies) {
                words.emplace_back(action.word);
            }
        }
        // Each word takes one frame, and in feedback each frame also shortens the toast. If it
        // ended midway, the state would change by itself and a harmless word would be blamed.
        ASSERT_LT(static_cast<int>(words.size()), FEEDBACK_FRAMES - 1)
            << "the toast would run out while the words arrive";
        expect_ignored(words);
    }
}

TEST_F(HostInput, AfterAStreamOfGarbageTheNextRealWordIsStillCarriedOut) {
    expect_ignored(unknown_words());
    page.words.push_back("start");
    step();
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_TRUE(game->level_study_active());
    EXPECT_TRUE(game->session_active);
    // Exactly one: "start" moved the focus and none of the words before it did.
    EXPECT_EQ(page.focus_calls, 1);
}

// ---- a missing or failing page ----

enum class PageFault { no_bridge, every_call_fails, bridge_goes_away, no_metrics_object };

TEST_F(HostInput, MissingOrFailingPageLeavesTheGamePlayableAndDrawn) {
    for (const PageFault fault : {PageFault::no_bridge, PageFault::every_call_fails,
                                  PageFault::bridge_goes_away, PageFault::no_metrics_object}) {
        SCOPED_TRACE("page fault " + std::to_string(static_cast<int>(fault)));
        // Assigning to the same object clears queue, flags, metrics and counters, so the counter
        // checks at the end concern this fault alone.
        page = ScriptedPage{};
        page.bridge = fault != PageFault::no_bridge;
        page.calls_fail = fault == PageFault::every_call_fails;
        if (fault != PageFault::no_metrics_object) {
            // A canvas that fills its viewport at the game's own size, with no pointer position,
            // so a press needs no shift or scaling.
            page.metrics = CanvasMetrics{0, 0, 1440, 900, std::nullopt, std::nullopt, 1440, 900};
        }
        make_game(&page);
        apply_web_dom_overlay(*game, "vantel_55");
        step();
        // The page's start button, which a failing or missing page never delivers.
        page.words = {"start"};
        step();
        // In these two cases the bridge still works when "start" is sent, so the word must start
        // the game.
        if (fault == PageFault::bridge_goes_away || fault == PageFault::no_metrics_object) {
            ASSERT_EQ(game->state, GameState::playing);
            // From here on the bridge is gone in the middle of a session, and the rest of the
            // level has to be played without it.
            page.bridge = fault != PageFault::bridge_goes_away;
        } else {
            // Without a bridge the word is still queued; with failing calls it was taken and lost.
            // Either way the game must still be in the menu.
            ASSERT_EQ(game->state, GameState::menu);
            // The player taps the canvas instead.
            push_finger(720, 450);
            step();
        }
        ASSERT_TRUE(game->level_study_active());
        push_finger(720, 450);
        step();
        for (int question = 0; question < TRIALS_PER_LEVEL; ++question) {
            ASSERT_NO_FATAL_FAILURE(answer_rightly());
            ASSERT_NO_FATAL_FAILURE(run_out_toast());
        }
        ASSERT_EQ(game->state, GameState::level_complete);
        push_finger(720, 450);  // on to level 2, past its study screen
        step();
        push_finger(720, 450);
        step();
        ASSERT_TRUE(answering());
        // Levels count from 0, so 1 is the second level.
        EXPECT_EQ(game->level_manager.current_level, 1);

        // The canvas shows the background, the board and the bare option buttons.
        SDL_Surface* screen = game->screen();
        EXPECT_PIXEL(screen, 5, 5, COLORS.BACKGROUND);
        const Rect option = game->option_rects.at(1);
        // One pixel inside the left edge must be border and the button's centre plain white, so a
        // label drawn on the canvas over that point would fail the check.
        EXPECT_PIXEL(screen, option.x + 1, option.centery(), COLORS.PANEL_BORDER);
        EXPECT_PIXEL(screen, option.centerx(), option.centery(), COLORS.WHITE);

        // Leaving in the second level closes the session as stopped, with the five right answers
        // of the first level on record.
        push_key(SDLK_ESCAPE);
        step();
        const auto rows = records();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].status, "stopped");
        EXPECT_EQ(rows[0].correct_actions, 5);
        if (fault == PageFault::every_call_fails) {
            EXPECT_GT(page.consume_calls, 0);
            EXPECT_EQ(page.focus_calls, 0);
        }
        // The next fault again expects exactly one record, so this one must not remain in the
        // file.
        fs::remove(session_file());
    }
}

// ---- canvas metrics ----

enum class Lands { on_the_pressed_option, nowhere };

struct MetricsCase {
    const char* name;
    std::optional<CanvasMetrics> metrics;
    // Absent, non-finite or zero sizes must leave the press where the finger put it. Finite,
    // non-zero but absurd values are expected to carry it off, so that it hits nothing, not a
    // wrong option.
    Lands lands;
};

TEST_F(HostInput, CanvasMetricsWithAbsentOrNonFiniteFieldsNeverMisplaceAPress) {
    const std::optional<double> none;
    const CanvasMetrics whole_screen{0, 0, 1440, 900, none, none, 1440, 900};
    // Applies a change to a copy of the sound metrics, so each case differs from them only in the
    // fields it names.
    const auto with = [&](auto change) {
        CanvasMetrics metrics = whole_screen;
        change(metrics);
        return std::optional<CanvasMetrics>(metrics);
    };
    // A finger that presses the right answer, while the page records no pointer position
    // (or a broken one): only a usable canvas rectangle may take the press elsewhere.
    const std::vector<MetricsCase> cases = {
        {"no metrics object", std::nullopt, Lands::on_the_pressed_option},
        {"every field absent", CanvasMetrics{}, Lands::on_the_pressed_option},
        {"every field NaN", CanvasMetrics{NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
         Lands::on_the_pressed_option},
        {"every field +inf", CanvasMetrics{INF, INF, INF, INF, INF, INF, INF, INF},
         Lands::on_the_pressed_option},
        {"every field -inf", CanvasMetrics{-INF, -INF, -INF, -INF, -INF, -INF, -INF, -INF},
         Lands::on_the_pressed_option},
        {"client position NaN", with([](CanvasMetrics& m) {
             // One good coordinate beside a broken one: the pair must be ignored as a whole, not
             // used by half.
             m.clientX = NaN;
             m.clientY = 300;
         }),
         Lands::on_the_pressed_option},
        {"width NaN", with([](CanvasMetrics& m) { m.width = NaN; }), Lands::on_the_pressed_option},
        {"height infinite", with([](CanvasMetrics& m) { m.height = INF; }),
         Lands::on_the_pressed_option},
        {"width 0", with([](CanvasMetrics& m) { m.width = 0.0; }), Lands::on_the_pressed_option},
        {"height -0", with([](CanvasMetrics& m) { m.height = -0.0; }),
         Lands::on_the_pressed_option},
        {"viewport NaN", with([](CanvasMetrics& m) { m.viewportWidth = NaN; }),
         Lands::on_the_pressed_option},
        {"viewport 0", with([](CanvasMetrics& m) { m.viewportHeight = 0.0; }),
         Lands::on_the_pressed_option},
        {"canvas left of the viewport by 1e308", with([](CanvasMetrics& m) {
             // Both values are finite, yet subtracting the one and dividing by the other gives
             // about -1e616, which overflows a double to minus infinity.
             m.left = 1e308;
             m.width = 1e-308;
         }),
         Lands::nowhere},
        {"negative width", with([](CanvasMetrics& m) { m.width = -1440; }), Lands::nowhere},
        {"huge canvas", with([](CanvasMetrics& m) {
             // Scaled down by such a size, any press on the screen shrinks to practically 0.
             m.width = 1e308;
             m.height = 1e308;
         }),
         Lands::nowhere},
        {"subnormal canvas", with([](CanvasMetrics& m) {
             // The smallest positive double. It is not zero, but dividing an ordinary coordinate
             // by it overflows to infinity.
             m.width = 5e-324;
             m.height = 5e-324;
         }),
         Lands::nowhere},
        {"viewport huge",
         with([](CanvasMetrics& m) { m.viewportWidth = m.viewportHeight = 1e308; }),
         Lands::nowhere},
        {"viewport negative", with([](CanvasMetrics& m) { m.viewportWidth = -1440; }),
         Lands::nowhere},
    };
    // Leaves the menu only; the loop below gets past the study screen.
    push_key(SDLK_SPACE);
    step();
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Past whatever the previous case left: the toast, a summary, a study screen.
        for (int guard = 0; guard < 4 && !answering(); ++guard) {
            // At worst three turns are needed: the toast, a level summary and the next study
            // screen. The bound of four keeps a stuck game from looping forever, and the assertion
            // after it reports one.
            if (game->state == GameState::feedback) {
                run_out_toast();
            } else {
                push_key(SDLK_SPACE);
                step();
            }
        }
        ASSERT_TRUE(answering());
        const int right = game->level_manager.get_current_trial().correct_index;
        const Point centre = game->option_rects.at(right).center();
        const Snapshot before = snapshot();
        // Set only now, so the keys and toasts that led to this question ran without the case's
        // metrics.
        page.metrics = c.metrics;
        push_finger(centre.x, centre.y);
        step();
        if (c.lands == Lands::on_the_pressed_option) {
            EXPECT_EQ(game->state, GameState::feedback);
            // A wrong option also leads to feedback, so only the extra point proves that the press
            // landed on the option it was aimed at.
            EXPECT_EQ(game->total_score, before.total_score + 1);
        } else {
            EXPECT_EQ(snapshot(), before);
        }
        page.metrics.reset();
        step(2);
    }
}

}  // namespace
}  // namespace byeorisom::test
