// The browser build's frame loop against a fake host page: action words taken one per
// frame and honoured only where they apply, the state text offered only when it changes,
// a missing or failing bridge, the shorter toast, and a whole game played through the page.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_fixture.hpp"
#include "web_dom_overlay.hpp"

namespace byeorisom::test {
namespace {

// Counts the frames that end with the toast still up, the answering frame included. Equally, it is
// the number of further frames needed to leave the feedback state.
constexpr int WEB_TOAST_FRAMES = 59;

// Compared as a whole string, so key order and spacing matter. It has no ringedOption key, as the
// menu has no answers to ring.
const std::string MENU_TEXT =
    "{\"menuVisible\": true, \"hudVisible\": false, \"modalVisible\": false, \"blockPointer\": "
    "true, \"leftLines\": [], \"rightLines\": [], \"centerLine\": \"\", \"contentBlocks\": [], "
    "\"toastText\": \"\", \"modalKicker\": \"\", \"modalTitle\": \"\", \"modalBody\": \"\", "
    "\"modalLines\": [], \"primaryAction\": \"\", \"primaryLabel\": \"\", \"secondaryAction\": "
    "\"\", \"secondaryLabel\": \"\"}";

// The page as the game sees it: a queue of action words its buttons produced, and a record
// of what it was handed. No canvas metrics, so pointers map as on the desktop.
class FakeHostPage : public HostPage {
  public:
    std::deque<std::string> actions;
    std::deque<std::string> settings;  // the page's setting words, a queue of their own
    // While false, the page refuses focus, words and state texts alike; queued words stay where
    // they are.
    bool bridge = true;
    // Makes set_state report failure after it has recorded the text, so a test can still count the
    // attempts.
    bool set_state_fails = false;
    // Holds a text per accepted or failed call, but none for calls made without a bridge.
    std::vector<std::string> offered;
    // Filled together with offered, so the same index in both belongs to the same call.
    std::vector<std::string> frames;  // the typed frame handed beside each state text
    // Levels as the page counts them, from 1, while current_level counts from 0.
    std::vector<int> finished_levels;
    // Counts only calls that found a bridge. The tests read it as the sign that a word was
    // honoured, since a dropped word gives no focus back.
    int focus_calls = 0;

    std::optional<CanvasMetrics> canvas_metrics() override { return std::nullopt; }
    bool has_bridge() override { return bridge; }
    bool focus_canvas() override {
        if (!bridge) {
            return false;
        }
        ++focus_calls;
        return true;
    }
    std::optional<std::string> consume_action() override {
        if (!bridge || actions.empty()) {
            return std::nullopt;
        }
        std::string word = actions.front();
        actions.pop_front();
        return word;
    }
    std::optional<std::string> consume_setting() override {
        if (!bridge || settings.empty()) {
            return std::nullopt;
        }
        std::string word = settings.front();
        settings.pop_front();
        return word;
    }
    bool set_state(const std::string& json_text, const std::string& frame_json) override {
        if (!bridge) {
            return false;
        }
        offered.push_back(json_text);
        frames.push_back(frame_json);
        return !set_state_fails;
    }
    void level_finished(int level) override { finished_levels.push_back(level); }
};

class WebFlow : public GameFixture {
  protected:
    void SetUp() override {
        make_game(&host);
        // The call hands back the very game it was given, now with an overlay; comparing addresses
        // shows that no second game was made.
        ASSERT_EQ(&apply_web_dom_overlay(*game, "vantel_55"), game.get());
        ASSERT_NE(game->overlay(), nullptr);
    }

    // Starts a game by the page's start button and leaves level 1's study screen.
    void start_and_leave_study() {
        // Works from the menu only, since the game drops "start" on other screens.
        host.actions.push_back("start");
        step();
        // A fatal assertion returns from this helper but not from the test that called it, so
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE. The same holds for answer().
        ASSERT_EQ(game->state, GameState::playing);
        ASSERT_TRUE(game->level_study_active());
        push_key(SDLK_SPACE);
        step();
        ASSERT_TRUE(answering());
    }

    // Answers the question that shows by the keyboard, rightly or not, and lets the toast
    // run out; the toast must last the browser's 59 frames.
    void answer(bool rightly) {
        ASSERT_TRUE(answering());
        const Trial& trial = game->level_manager.get_current_trial();
        const int count = static_cast<int>(trial.options.size());
        // The wrong answer is the one after the right one, wrapping round: with four options and
        // the right one at 3, it picks 0.
        const int index = rightly ? trial.correct_index : (trial.correct_index + 1) % count;
        // The answers stand in two columns and the ring starts on answer 0, so the index splits
        // into steps: answer 3 is one Right and one Down, answer 2 is one Down only.
        for (int column = 0; column < index % 2; ++column) {
            push_key(SDLK_RIGHT);
        }
        for (int row = 0; row < index / 2; ++row) {
            push_key(SDLK_DOWN);
        }
        push_key(SDLK_RETURN);
        // The arrows and Return are queued together and handled in order within this single frame.
        step();
        ASSERT_EQ(game->state, GameState::feedback);
        EXPECT_EQ(run_out_feedback(), WEB_TOAST_FRAMES);
    }

    FakeHostPage host;
};

TEST_F(WebFlow, WindowHasTheFixedSizeAndIsNotResizable) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(game->window(), &width, &height);
    EXPECT_EQ(width, 1440);
    EXPECT_EQ(height, 900);
    // The mask leaves only the resizable bit, so other window flags do not disturb the check.
    EXPECT_EQ(SDL_GetWindowFlags(game->window()) & SDL_WINDOW_RESIZABLE, 0u);
}

TEST_F(WebFlow, MenuTextIsOfferedOnceWhileTheScreenStaysAndAgainWhenItChanges) {
    step(5);
    // Five frames of an unchanged menu give one text, not five.
    ASSERT_EQ(host.offered.size(), 1u);
    EXPECT_EQ(host.offered[0].size(), 336u);
    EXPECT_EQ(host.offered[0], MENU_TEXT);

    push_key(SDLK_i);
    step(4);
    ASSERT_EQ(host.offered.size(), 2u);
    EXPECT_NE(host.offered[1].find("\"modalVisible\": true"), std::string::npos) << host.offered[1];

    push_key(SDLK_ESCAPE);
    step(3);
    ASSERT_EQ(host.offered.size(), 3u);
    // This text equals the first one and is offered all the same: the game compares with the last
    // text handed over, not with all earlier ones.
    EXPECT_EQ(host.offered[2], MENU_TEXT);
}

TEST_F(WebFlow, ToastLastsFiftyNineFramesAndIsHandedToThePage) {
    ASSERT_NO_FATAL_FAILURE(start_and_leave_study());
    // Space takes the ringed answer. Whether it is right does not matter here, as the toast lasts
    // equally long.
    push_key(SDLK_SPACE);
    int timed = 0;
    int captured = 0;
    // The frame == 0 part lets the answering frame run while the state is not yet feedback; the
    // limit of 100 ends the loop if the toast should stick.
    for (int frame = 0; frame < 100 && (frame == 0 || game->state == GameState::feedback);
         ++frame) {
        step();
        const bool toast = !game->overlay()->capture().toast.empty();
        timed += game->feedback_timer > 0 ? 1 : 0;
        captured += toast ? 1 : 0;
        // Also checked on the last frame, where the timer has reached 0 and the toast must be gone
        // with it.
        EXPECT_EQ(toast, game->feedback_timer > 0) << "frame " << frame;
    }
    EXPECT_EQ(timed, WEB_TOAST_FRAMES);
    EXPECT_EQ(captured, WEB_TOAST_FRAMES);
    EXPECT_TRUE(answering());
    EXPECT_EQ(game->level_manager.get_level_info().question, 2);
}

TEST_F(WebFlow, QueuedWordsAreTakenOnePerFrameAndALateNextIsDropped) {
    // Both words wait before the first frame, as when the player taps twice quickly. "next"
    // belongs to a level's summary, so it must not skip the level that "start" has just opened.
    host.actions = {"start", "next"};
    step();
    // One word was taken and the other still waits, although both were there at the start of the
    // frame.
    EXPECT_EQ(host.actions.size(), 1u);
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_TRUE(game->session_active);
    EXPECT_EQ(host.focus_calls, 1);

    step();
    EXPECT_TRUE(host.actions.empty());
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_EQ(game->level_manager.current_level, 0);
    EXPECT_TRUE(game->level_study_active());
    EXPECT_EQ(host.focus_calls, 1) << "a dropped word gives no focus back";
    step(3);
    EXPECT_EQ(game->level_manager.current_level, 0) << "a dropped word is not retried";
}

TEST_F(WebFlow, WordsThatAreNoneOfTheActionsAreTakenAndDropped) {
    // Near misses in case, spelling and a trailing blank, then two real words that have no use in
    // the menu. All must be consumed, or they would block the words behind them.
    host.actions = {"42", "", "Start", "START", "restart", "menu ", "next", "menu"};
    const std::size_t words = host.actions.size();
    for (std::size_t frame = 1; frame <= words; ++frame) {
        step();
        // After frame 3, for example, 8 - 3 = 5 words remain.
        EXPECT_EQ(host.actions.size(), words - frame);
        EXPECT_EQ(game->state, GameState::menu);
    }
    EXPECT_EQ(host.focus_calls, 0);
    EXPECT_FALSE(game->session_active);
    // The session file comes into being with a first record, so its absence shows that no session
    // was ended by these words.
    EXPECT_FALSE(fs::exists(session_file()));
}

TEST_F(WebFlow, MenuWordOnALevelSummaryStopsTheSessionAndOnTheGuideWritesNothing) {
    // The guide: its scroll is reset, no session record.
    push_key(SDLK_i);
    // Queued behind the key that opens the guide and handled in the same frame, so the wheel
    // already scrolls the guide; -4 gives an offset of 4.
    push_wheel(-4);
    step();
    ASSERT_EQ(game->license_scroll_offset, 4);
    host.actions.push_back("menu");
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(game->license_scroll_offset, 0);
    EXPECT_FALSE(fs::exists(session_file()));
    EXPECT_EQ(host.focus_calls, 1);

    ASSERT_NO_FATAL_FAILURE(start_and_leave_study());
    // Three right and two wrong make the summary read 3 / 5 and the record hold 3 correct, 2 wrong
    // and a score of 3.
    for (bool rightly : {true, false, true, true, false}) {
        ASSERT_NO_FATAL_FAILURE(answer(rightly));
    }
    ASSERT_EQ(game->state, GameState::level_complete);
    ASSERT_EQ(game->overlay()->capture().modal.has_value(), true);
    EXPECT_EQ(game->overlay()->capture().modal->modalLines,
              std::vector<std::string>{"이번 단계 점수 3 / 5"});

    host.actions.push_back("menu");
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_TRUE(game->summary_lines.empty());
    const auto rows = records();
    // The visit to the guide added nothing, so this one record comes from leaving the level's
    // summary.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    EXPECT_EQ(rows[0].correct_actions, 3);
    EXPECT_EQ(rows[0].wrong_actions, 2);
    EXPECT_EQ(rows[0].score, 3);
    // Back in the menu the page gets the plain menu text again, with nothing left of the summary.
    EXPECT_EQ(host.offered.back(), MENU_TEXT);
}

TEST_F(WebFlow, WholeGameThroughThePageThenMenuAndStartBeginAfresh) {
    ASSERT_NO_FATAL_FAILURE(start_and_leave_study());
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        // Level 0's study screen was already left by the helper; later levels are entered from the
        // summary before them.
        if (level > 0) {
            ASSERT_EQ(game->state, GameState::level_complete);
            // On a level's summary "next" applies, unlike in play, where it is dropped.
            host.actions.push_back("next");
            step();
            ASSERT_EQ(game->level_manager.current_level, level);
            ASSERT_TRUE(game->level_study_active());
            push_key(SDLK_SPACE);
            step();
        }
        for (int question = 0; question < 5; ++question) {
            ASSERT_NO_FATAL_FAILURE(answer(true));
        }
    }
    // After the twentieth level the game goes to its own summary, not to another level summary.
    // Twenty levels of five questions give the 100 below.
    ASSERT_EQ(game->state, GameState::game_complete);
    EXPECT_EQ(game->total_score, 100);
    EXPECT_EQ(game->total_trials, 100);
    ASSERT_TRUE(game->overlay()->capture().modal.has_value());
    EXPECT_EQ(game->overlay()->capture().modal->modalLines,
              std::vector<std::string>{"전체 점수 100 / 100"});
    // The record is already there while the final summary shows, before any word leaves it.
    auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "completed");
    EXPECT_EQ(rows[0].correct_actions, 100);
    EXPECT_EQ(rows[0].wrong_actions, 0);
    EXPECT_EQ(rows[0].score, 100);

    // "menu" on the final summary writes no second record; "start" begins at 0.
    host.actions = {"menu", "start"};
    // One step per word: this one takes "menu", the next takes "start".
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(records().size(), 1u);
    step();
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_EQ(game->total_score, 0);
    EXPECT_EQ(game->total_trials, 0);
    EXPECT_EQ(game->level_manager.get_level_info().level, 1);
    EXPECT_TRUE(game->session_active);
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(answer(false));
    // With 1 point per right answer carried over, the score would read 100 here; 0 of 1 shows that
    // both counters began again.
    EXPECT_EQ(game->total_score, 0);
    EXPECT_EQ(game->total_trials, 1);
}

TEST_F(WebFlow, WithoutABridgeTheGameRunsAndTheTextIsOfferedWhenItAppears) {
    host.bridge = false;
    host.actions.push_back("start");
    step(3);
    EXPECT_TRUE(host.offered.empty());
    EXPECT_EQ(host.actions.size(), 1u) << "no bridge, no word taken";
    // The keyboard works without the page, so the game can be started while no text can be handed
    // over.
    push_key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->state, GameState::playing);
    // Removes the waiting "start", so that the returning bridge finds no word to take and only the
    // state text is tested.
    host.actions.clear();

    host.bridge = true;
    step();
    // One text only: the page gets the screen that shows now, not the menu it missed. A text that
    // found no bridge does not count as handed over.
    ASSERT_EQ(host.offered.size(), 1u);
    EXPECT_NE(host.offered[0].find("\"menuVisible\": false"), std::string::npos);
    step(2);
    EXPECT_EQ(host.offered.size(), 1u);

    // The bridge goes away and comes back on the same screen: nothing new to offer.
    host.bridge = false;
    // The game remembers the last text handed over across the gap, so the same screen is not
    // offered twice.
    step(2);
    host.bridge = true;
    step(2);
    EXPECT_EQ(host.offered.size(), 1u);
}

TEST_F(WebFlow, FailingSetStateNeitherStopsTheGameNorRepeatsTheText) {
    host.set_state_fails = true;
    step(4);
    // A failed call counts as an offer, unlike a missing bridge: there the text is offered once
    // the bridge appears, here it is not tried again.
    ASSERT_EQ(host.offered.size(), 1u);
    EXPECT_EQ(host.offered[0], MENU_TEXT);

    host.actions.push_back("start");
    step();
    EXPECT_EQ(game->state, GameState::playing);
    // A failure holds back only the same text; the new screen's text is still offered.
    EXPECT_EQ(host.offered.size(), 2u);
    step(3);
    EXPECT_EQ(host.offered.size(), 2u);
}

TEST_F(WebFlow, GuideStopAndContinueWordsApplyOnlyWhereTheirKeysWould) {
    struct Case {
        std::string word;
        GameState state;  // after the word
    };
    // In the menu: words of play are dropped; "guide" opens what I opens.
    for (const Case& c : std::vector<Case>{{"stop", GameState::menu},
                                           {"choose:0", GameState::menu},
                                           {"continue:0", GameState::menu},
                                           {"continue:21", GameState::menu},
                                           {"continue:x", GameState::menu},
                                           {"guide", GameState::license}}) {
        host.actions.push_back(c.word);
        step();
        EXPECT_EQ(game->state, c.state) << c.word;
    }
    // The game is on the guide now: "guide" and "stop" do nothing there and "menu" leads back, a
    // word for each of the three frames.
    host.actions = {"guide", "stop", "menu"};
    step(3);
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_FALSE(fs::exists(session_file())) << "no game, no record";

    // "continue:3" is a new game from level 3, scores counted from there.
    host.actions.push_back("continue:3");
    step();
    ASSERT_EQ(game->state, GameState::playing);
    // The page's level 3 is index 2.
    EXPECT_EQ(game->level_manager.current_level, 2);
    EXPECT_TRUE(game->level_study_active());
    EXPECT_TRUE(game->session_active);
    EXPECT_EQ(game->total_score, 0);
    host.actions = {"guide", "continue:5", "start"};
    // Each of the three words gets its own frame; any one of them taken up would change the level
    // or leave the study screen.
    step(3);
    EXPECT_EQ(game->level_manager.current_level, 2) << "words of the menu are dropped in play";
    EXPECT_TRUE(game->level_study_active());

    // "stop" on the study screen ends the game as Escape does: one stopped record.
    host.actions.push_back("stop");
    step();
    EXPECT_EQ(game->state, GameState::menu);
    const auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    // A game stopped on the study screen has finished no level, so the page must not be told of
    // one.
    EXPECT_EQ(host.finished_levels, std::vector<int>{});
}

TEST_F(WebFlow, ChooseWordAnswersAsAPressOnThatAnswerWhileAnswering) {
    host.actions.push_back("start");
    step();
    // On the study screen no answer can be chosen.
    host.actions.push_back("choose:0");
    // The word is consumed here and not saved for the first question.
    step();
    EXPECT_TRUE(game->level_study_active());
    EXPECT_EQ(game->total_trials, 0);
    push_key(SDLK_SPACE);
    step();
    ASSERT_TRUE(answering());

    // With four answers the valid indexes are 0 to 3, so 4 is one too many. The others break the
    // form: a sign, no digit, a letter after the digit, a blank, no colon, a capital.
    for (const std::string word : {"choose:4", "choose:-1", "choose:+1", "choose:", "choose:1x",
                                   "choose: 1", "choose1", "Choose:1"}) {
        host.actions.push_back(word);
        step();
        EXPECT_TRUE(answering()) << word;
        // The count of trials would go up even for a wrong answer, so 0 shows that no answer was
        // taken at all.
        EXPECT_EQ(game->total_trials, 0) << word;
    }
    const Trial& trial = game->level_manager.get_current_trial();
    // The next answer round the circle is wrong whichever one is right.
    const int wrong = (trial.correct_index + 1) % static_cast<int>(trial.options.size());
    host.actions.push_back("choose:" + std::to_string(wrong));
    step();
    EXPECT_EQ(game->state, GameState::feedback);
    EXPECT_EQ(game->total_trials, 1);
    EXPECT_EQ(game->total_score, 0);
    EXPECT_EQ(game->feedback_text, "규칙을 다시 떠올려 보세요.");
    // A second choice while the toast shows is dropped.
    host.actions.push_back("choose:0");
    step();
    EXPECT_EQ(game->total_trials, 1);
    // The dropped second choice used up one frame of the toast, so 58 remain; that it does not
    // restart the toast shows in the sum.
    EXPECT_EQ(run_out_feedback() + 1, WEB_TOAST_FRAMES);
    EXPECT_TRUE(answering());
    EXPECT_EQ(game->level_manager.get_level_info().question, 2);
}

TEST_F(WebFlow, ThePageIsToldEachLevelFinishedOnce) {
    ASSERT_NO_FATAL_FAILURE(start_and_leave_study());
    for (int question = 0; question < 5; ++question) {
        // The third question is answered wrongly: a level counts as finished without a full score.
        ASSERT_NO_FATAL_FAILURE(answer(question != 2));
    }
    ASSERT_EQ(game->state, GameState::level_complete);
    // The summary stays for three more frames, and the page must not be told again on any of them.
    step(3);
    EXPECT_EQ(host.finished_levels, std::vector<int>{1});

    // From level 20 the game's summary says level 20 is finished.
    host.actions = {"menu", "continue:20"};
    step(2);
    ASSERT_EQ(game->level_manager.current_level, 19);
    push_key(SDLK_SPACE);
    step();
    for (int question = 0; question < 5; ++question) {
        ASSERT_NO_FATAL_FAILURE(answer(true));
    }
    ASSERT_EQ(game->state, GameState::game_complete);
    step(2);
    EXPECT_EQ(host.finished_levels, (std::vector<int>{1, 20}));
    // The first game was stopped on its summary and so left a record before this one. The second
    // began at level 20, so its score is the 5 answers given there.
    const auto rows = records();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].status, "completed");
    EXPECT_EQ(rows[1].correct_actions, 5);
    EXPECT_EQ(rows[1].score, 5);
}

// Beside every state text the page gets the typed frame, naming the screen, the toast's
// and the dialog's kind and the numbers it shows; the state text itself stays as it was.
TEST_F(WebFlow, TypedFrameNamesEveryScreenBesideTheStateText) {
    // Whether a key has been pressed yet (the ring shows from then on), and the right answer
    // of the question just answered.
    bool keys = false;
    int correct = -1;
    const auto frame = [&](const char* screen, const char* toast, const char* dialog, int question,
                           int questions, int level, int chosen) {
        const auto name = [](const char* value) {
            return value == nullptr ? std::string("null") : "\"" + std::string(value) + "\"";
        };
        return "{\"screen\": \"" + std::string(screen) + "\", \"toastKind\": " + name(toast) +
               ", \"dialogKind\": " + name(dialog) + ", \"question\": " + std::to_string(question) +
               ", \"questionCount\": " + std::to_string(questions) +
               ", \"level\": " + std::to_string(level) +
               ", \"levelCount\": 20, \"chosenOption\": " + std::to_string(chosen) +
               // A question starts with the ring on its first answer.
               ", \"ringedOption\": " + (std::string(screen) == "question" ? "0" : "-1") +
               // The right answer in feedback; the toast runs out by itself.
               ", \"correctOption\": " + std::to_string(chosen >= 0 ? correct : -1) +
               ", \"ringShown\": " + (keys ? "true" : "false") + ", \"toastWaits\": false}";
    };
    // The answer chosen by the page, right or wrong, kept for the frame that reports it.
    int chosen = -1;
    auto choose = [&](bool rightly) {
        const Trial& trial = game->level_manager.get_current_trial();
        const int count = static_cast<int>(trial.options.size());
        chosen = rightly ? trial.correct_index : (trial.correct_index + 1) % count;
        correct = trial.correct_index;
        host.actions.push_back("choose:" + std::to_string(chosen));
    };
    struct Step {
        const char* what;
        std::function<void()> input;
        std::function<std::string()> expected;
    };
    const std::vector<Step> steps{
        {"the menu", [] {}, [&] { return frame("menu", nullptr, nullptr, 0, 0, 0, -1); }},
        {"the guide", [&] { host.actions.push_back("guide"); },
         [&] { return frame("guide", nullptr, "guide", 0, 0, 0, -1); }},
        {"the menu again", [&] { host.actions.push_back("menu"); },
         [&] { return frame("menu", nullptr, nullptr, 0, 0, 0, -1); }},
        {"level 3's medicines", [&] { host.actions.push_back("continue:3"); },
         [&] { return frame("study", nullptr, nullptr, 0, 5, 3, -1); }},
        {"its first question",
         [&] {
             push_key(SDLK_SPACE);
             keys = true;
         },
         [&] { return frame("question", nullptr, nullptr, 1, 5, 3, -1); }},
        {"a right answer", [&] { choose(true); },
         [&] { return frame("feedback", "good", nullptr, 1, 5, 3, chosen); }},
        {"the second question", [&] { run_out_feedback(); },
         [&] { return frame("question", nullptr, nullptr, 2, 5, 3, -1); }},
        {"a wrong answer", [&] { choose(false); },
         [&] { return frame("feedback", "bad", nullptr, 2, 5, 3, chosen); }},
        {"the level's summary",
         [&] {
             run_out_feedback();
             for (int question = 3; question <= 5; ++question) {
                 push_key(SDLK_RETURN);
                 step();
                 run_out_feedback();
             }
         },
         [&] { return frame("level_complete", nullptr, "level_complete", 0, 5, 3, -1); }},
        {"level 20's medicines",
         [&] {
             host.actions = {"menu", "continue:20"};
             step();
         },
         [&] { return frame("study", nullptr, nullptr, 0, 5, 20, -1); }},
        {"the game's summary",
         [&] {
             push_key(SDLK_SPACE);
             step();
             for (int question = 1; question <= 5; ++question) {
                 push_key(SDLK_RETURN);
                 step();
                 run_out_feedback();
             }
         },
         [&] { return frame("game_complete", nullptr, "game_complete", 0, 5, 20, -1); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.input();
        step();
        ASSERT_EQ(host.frames.size(), host.offered.size());
        EXPECT_EQ(host.frames.back(), s.expected());
    }
    // The state texts beside them are the ones the page has always had.
    EXPECT_EQ(host.offered[0], MENU_TEXT);
    EXPECT_EQ(host.offered[2], MENU_TEXT);
}

TEST_F(WebFlow, FramesAreDrawnOnlyWhenWhatTheyShowChanges) {
    auto drawn = [&] { return game->overlay()->frames_drawn(); };
    // Counts add up through the test: five frames of the menu make 1, and each later change adds
    // one to it.
    step(5);
    EXPECT_EQ(drawn(), 1) << "the menu, once";
    host.actions.push_back("start");
    step(4);
    EXPECT_EQ(drawn(), 2) << "the study screen, once";
    push_key(SDLK_SPACE);
    step(3);
    EXPECT_EQ(drawn(), 3) << "the first question";
    // Moving the ring changes what shows although question and state stay the same, so it must
    // count as a reason to draw.
    push_key(SDLK_RIGHT);
    step(3);
    EXPECT_EQ(drawn(), 4) << "the keyboard's ring moved";
    push_key(SDLK_RETURN);
    step();
    EXPECT_EQ(drawn(), 5) << "the toast";
    // Leaving out drawing must not shorten the game's time: the timer still runs down through all
    // the frames that are not drawn.
    EXPECT_EQ(run_out_feedback(), WEB_TOAST_FRAMES) << "the toast's frames all run";
    EXPECT_EQ(drawn(), 6) << "the next question, and nothing while the toast stayed";
    EXPECT_EQ(game->level_manager.get_level_info().question, 2);
}

// One game leaves frames out, its twin (same seed, same input) draws every frame: after
// every frame both canvases hold the same pixels and both pages were handed the same texts.
TEST_F(WebFlow, LeavingFramesOutShowsExactlyWhatDrawingEveryFrameShows) {
    FakeHostPage twin_host;
    // Declared after twin_host, so the twin is destroyed first and its page outlives it.
    auto twin = std::make_unique<Game>(services(&twin_host));
    apply_web_dom_overlay(*twin, "vantel_55");
    // Set before the twin's first frame, so that its count of drawn frames covers the whole run.
    twin->overlay()->draw_every_frame(true);

    auto same_canvas = [&] {
        SDL_Surface* a = SDL_GetWindowSurface(game->window());
        SDL_Surface* b = SDL_GetWindowSurface(twin->window());
        // Height and pitch are compared first, so that memcmp reads the same number of bytes from
        // both. The cast widens the product before it is multiplied.
        return a != nullptr && b != nullptr && a->h == b->h && a->pitch == b->pitch &&
               std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h) == 0;
    };
    // Runs frames with one input before the first of them, given to both games alike.
    int frame_number = 0;
    // Both games run the same frame before anything is compared. The input comes only with the
    // first of the frames; the rest run without any, which is where frames can be left out.
    auto run = [&](int frames, const std::function<void(FakeHostPage&)>& input) {
        for (int i = 0; i < frames; ++i) {
            ++frame_number;
            for (auto [one, page] : {std::pair{game.get(), &host}, {twin.get(), &twin_host}}) {
                if (i == 0 && input) {
                    // Given right before this game's own frame: a pushed key is taken by the frame
                    // that follows, so it has to be pushed again for the twin.
                    input(*page);
                }
                one->frame();
            }
            // Stops this run at the first difference, with the frame's number counted over all
            // runs.
            ASSERT_TRUE(same_canvas()) << "frame " << frame_number;
            ASSERT_EQ(host.offered, twin_host.offered) << "frame " << frame_number;
        }
    };
    // Each maker returns an input for run: a word goes to the page it is given, while a key
    // ignores the page and goes in as an event.
    auto word = [](const char* w) {
        return [w](FakeHostPage& page) { page.actions.push_back(w); };
    };
    auto key = [this](SDL_Keycode k) { return [this, k](FakeHostPage&) { push_key(k); }; };

    run(3, nullptr);
    run(3, word("start"));
    run(2, key(SDLK_SPACE));
    run(2, key(SDLK_DOWN));
    // 70 frames outlast the toast's 59, so the change to the next question is compared as well.
    run(70, key(SDLK_RETURN));
    run(2, word("choose:3"));
    // A null input: the toast of the chosen answer runs out with nothing pressed.
    run(70, nullptr);
    run(3, word("stop"));
    run(3, word("guide"));
    run(2, [this](FakeHostPage&) { push_wheel(-3); });
    run(3, word("menu"));
    run(3, word("continue:7"));
    // The runs add up to 166 frames, all drawn by the twin, so the other game must have drawn
    // fewer than 166 / 4 = 41.
    EXPECT_LT(game->overlay()->frames_drawn(), twin->overlay()->frames_drawn() / 4);
}

// 천천히 보기 and the keyboard ring, set by the page's own queue of settings: taken in the
// frame they arrive, before the action word, without moving the keyboard to the canvas.
// The toast then waits after its 59 frames, the typed frame says so, and the page's 다음
// moves on; a late 다음 while a question shows is dropped.
TEST_F(WebFlow, SettingsFromThePageHoldTheToastUntilNextAndShowTheRing) {
    host.settings = {"slow:1", "keys"};
    step();
    EXPECT_TRUE(game->slow_feedback);
    EXPECT_TRUE(game->keys_seen);
    EXPECT_EQ(host.focus_calls, 0) << "a setting leaves the keyboard where it is";
    EXPECT_NE(host.frames.back().find("\"ringShown\": true"), std::string::npos)
        << host.frames.back();

    host.actions.push_back("start");
    step();
    push_key(SDLK_SPACE);
    step();
    ASSERT_TRUE(answering());
    push_key(SDLK_RETURN);
    step();
    ASSERT_EQ(game->state, GameState::feedback);
    for (int frame = 0; frame < 10 * 60; ++frame) {
        step();
    }
    ASSERT_EQ(game->state, GameState::feedback) << "the toast waits for 다음";
    EXPECT_NE(host.frames.back().find("\"toastWaits\": true"), std::string::npos)
        << host.frames.back();
    EXPECT_EQ(host.frames.back().find("\"correctOption\": -1"), std::string::npos)
        << host.frames.back();
    host.actions.push_back("next");
    step();
    EXPECT_TRUE(answering()) << "다음 brings the next question";
    EXPECT_EQ(game->level_manager.get_level_info().question, 2);
    host.actions.push_back("next");
    step();
    EXPECT_TRUE(answering()) << "a late 다음 is dropped";

    // Off again: the next toast runs its 59 frames and the game goes on by itself.
    host.settings = {"slow:0"};
    step();
    ASSERT_NO_FATAL_FAILURE(answer(true));
}

}  // namespace
}  // namespace byeorisom::test
