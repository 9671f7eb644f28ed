// The game flow driven as a player drives it: real key, mouse, finger and wheel events
// through whole frames. Covers whole games by each kind of input, the toast's length, the
// session records written by finishing, Escape and closing the window, and the inputs that
// must do nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_fixture.hpp"

namespace byeorisom::test {
namespace {

const std::string CORRECT_TEXT = "맞았습니다.";
const std::string WRONG_TEXT = "규칙을 다시 떠올려 보세요.";
constexpr int DESKTOP_TOAST_FRAMES = 71;

enum class Input { keyboard, mouse, finger };

const char* input_name(Input input) {
    switch (input) {
        case Input::keyboard:
            return "keyboard";
        case Input::mouse:
            return "mouse";
        case Input::finger:
            return "finger";
    }
    return "?";
}

std::string level_summary(int score) {
    return "이번 단계 점수 " + std::to_string(score) + " / 5";
}

// Which option to choose, from the question and the number of answers given before it.
using Picker = std::function<int(const Trial&, int answers_before)>;

class GameFlow : public GameFixture {
  protected:
    void SetUp() override { make_game(); }

    // Space, or a press in the middle of the screen: starts a game from the menu, leaves a
    // study screen, goes on from a level summary.
    void go_on(Input input) {
        switch (input) {
            case Input::keyboard:
                push_key(SDLK_SPACE);
                break;
            case Input::mouse:
                push_mouse(720, 450);
                break;
            case Input::finger:
                push_finger(720, 450);
                break;
        }
        step();
    }

    // Chooses option `index` of the question that shows: the keyboard moves the focus from
    // the first button with the arrows and then presses Space; pointers press its centre.
    void choose(Input input, int index) {
        const Point centre = game->option_rects.at(index).center();
        switch (input) {
            case Input::keyboard:
                for (int column = 0; column < index % 2; ++column) {
                    push_key(SDLK_RIGHT);
                }
                for (int row = 0; row < index / 2; ++row) {
                    push_key(SDLK_DOWN);
                }
                step();
                ASSERT_EQ(game->keyboard_focus_index, index);
                push_key(SDLK_SPACE);
                break;
            case Input::mouse:
                push_mouse(centre.x, centre.y);
                break;
            case Input::finger:
                push_finger(centre.x, centre.y);
                break;
        }
        step();
    }

    // Leaves the study screen of a freshly started level.
    void leave_study(Input input = Input::keyboard) {
        ASSERT_EQ(game->state, GameState::playing);
        ASSERT_TRUE(game->level_study_active());
        go_on(input);
        ASSERT_TRUE(answering());
    }

    // Answers the question that shows and lets its toast run out; counts correct answers.
    void answer(Input input, int index) {
        ASSERT_TRUE(answering());
        const bool correct = index == game->level_manager.get_current_trial().correct_index;
        const int trials_before = game->total_trials;
        ASSERT_NO_FATAL_FAILURE(choose(input, index));
        ASSERT_EQ(game->state, GameState::feedback);
        EXPECT_EQ(game->total_trials, trials_before + 1);
        EXPECT_EQ(game->feedback_text, correct ? CORRECT_TEXT : WRONG_TEXT);
        EXPECT_EQ(run_out_feedback(), DESKTOP_TOAST_FRAMES)
            << "toast frames after answer " << game->total_trials;
        correct_answers_ += correct ? 1 : 0;
    }

    // Plays the 20 levels from the menu to the final summary by one kind of input.
    void play_whole_game(Input input, const Picker& pick) {
        SCOPED_TRACE(input_name(input));
        ASSERT_EQ(game->state, GameState::menu);
        go_on(input);
        for (int level = 0; level < 20; ++level) {
            SCOPED_TRACE("level index " + std::to_string(level));
            ASSERT_EQ(game->level_manager.current_level, level);
            ASSERT_NO_FATAL_FAILURE(leave_study(input));
            const int correct_before = correct_answers_;
            for (int question = 0; question < 5; ++question) {
                const int index = pick(game->level_manager.get_current_trial(), game->total_trials);
                ASSERT_NO_FATAL_FAILURE(answer(input, index));
            }
            if (level < 19) {
                ASSERT_EQ(game->state, GameState::level_complete);
                EXPECT_EQ(
                    game->summary_lines,
                    std::vector<std::string>{level_summary(correct_answers_ - correct_before)});
                go_on(input);
            }
        }
        ASSERT_EQ(game->state, GameState::game_complete);
    }

    // The one record a finished game leaves: completed, 100 answers, score = correct answers.
    void expect_one_completed_record() {
        const auto rows = records();
        ASSERT_EQ(rows.size(), 1u);
        const SessionRecord& row = rows[0];
        EXPECT_EQ(row.game, "vantel_55_medication_prospective");
        EXPECT_EQ(row.status, "completed");
        EXPECT_EQ(row.correct_actions + row.wrong_actions, 100);
        EXPECT_EQ(row.correct_actions, correct_answers_);
        EXPECT_EQ(row.score, row.correct_actions);
        EXPECT_EQ(row.levels_cleared + row.hints_used + row.restarts, 0);
        EXPECT_EQ(game->total_score, correct_answers_);
        EXPECT_EQ(game->total_trials, 100);
        EXPECT_FALSE(game->session_active);
        EXPECT_TRUE(fallback_untouched());
    }

    // What the final summary hands to the renderer in the next frame.
    std::vector<std::string> final_summary_drawn() {
        RecordingSink sink;
        game->ui_renderer.redirect_to(&sink);
        step();
        game->ui_renderer.redirect_to(nullptr);
        EXPECT_EQ(sink.game_complete_calls, 1);
        return sink.game_complete_lines;
    }

    int correct_answers_ = 0;
};

// ---- whole games ----

TEST_F(GameFlow, KeyboardOnlyGameAnsweredRightScoresHundredThenANewGameStartsAfresh) {
    ASSERT_NO_FATAL_FAILURE(play_whole_game(
        Input::keyboard, [](const Trial& trial, int) { return trial.correct_index; }));
    ASSERT_NO_FATAL_FAILURE(expect_one_completed_record());
    EXPECT_EQ(game->total_score, 100);
    EXPECT_EQ(game->total_trials, 100);
    EXPECT_EQ(final_summary_drawn(), std::vector<std::string>{"전체 점수 100 / 100"});

    // The final summary ignores Escape and I; Space returns to the menu.
    push_key(SDLK_ESCAPE);
    push_key(SDLK_i);
    step();
    EXPECT_EQ(game->state, GameState::game_complete);
    push_key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(records().size(), 1u);

    // A new game opens a new session at level 1 with both totals back at 0.
    push_key(SDLK_RETURN);
    step();
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_TRUE(game->level_study_active());
    EXPECT_EQ(game->level_manager.get_level_info().level, 1);
    EXPECT_EQ(game->total_score, 0);
    EXPECT_EQ(game->total_trials, 0);
    EXPECT_TRUE(game->session_active);
    push_key(SDLK_ESCAPE);
    step();
    const auto rows = records();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].status, "stopped");
    EXPECT_EQ(rows[1].correct_actions + rows[1].wrong_actions + rows[1].score, 0);
}

// Splits a file into its CRLF lines, the byte-order mark kept on the first.
std::vector<std::string> crlf_lines(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF: " << bytes.substr(start);
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> comma_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

// A whole game leaves one answer row per answer, tied to its session by the start time.
TEST_F(GameFlow, WholeGameLeavesOneAnswerRowPerAnswerMatchingItsSessionRecord) {
    ASSERT_NO_FATAL_FAILURE(play_whole_game(Input::keyboard, [](const Trial& trial, int answers) {
        const int count = static_cast<int>(trial.options.size());
        return answers % 4 == 0 ? (trial.correct_index + 1) % count : trial.correct_index;
    }));
    expect_one_completed_record();
    const std::vector<std::string> session_lines = crlf_lines(session_file());
    ASSERT_EQ(session_lines.size(), 2u);
    const std::string started_at = comma_fields(session_lines[1]).at(2);

    const std::vector<std::string> lines = crlf_lines(answer_file());
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0],
              "\xEF\xBB\xBFsession_started_at,level,question,kind,medicine,chosen,answer,"
              "correct,response_ms");
    // The same columns as the table the records server and the page read.
    std::string table_header = "\xEF\xBB\xBF";
    for (const std::string_view column : ANSWER_COLUMNS) {
        table_header.append(column).append(",");
    }
    table_header.pop_back();
    EXPECT_EQ(lines[0], table_header);
    int correct_sum = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = comma_fields(lines[i]);
        ASSERT_EQ(f.size(), 9u);
        const int level = static_cast<int>((i - 1) / 5) + 1;
        EXPECT_EQ(f[0], started_at);
        EXPECT_EQ(f[1], std::to_string(level));
        EXPECT_EQ(f[2], std::to_string((i - 1) % 5 + 1));
        EXPECT_EQ(f[3], ask_mode_name(get_level_config(level - 1).ask));
        EXPECT_FALSE(f[4].empty());
        EXPECT_EQ(f[7], f[5] == f[6] ? "1" : "0");
        correct_sum += f[7] == "1" ? 1 : 0;
        // Shown on one frame, chosen on a later one: the fake clock moves 7 ms a reading.
        EXPECT_EQ(f[8], "7");
    }
    EXPECT_EQ(correct_sum, correct_answers_);
    EXPECT_EQ(correct_answers_, 75);
}

TEST_F(GameFlow, MouseOnlyGameEndsWithOneCompletedRecordAndAClosedWindowAddsNone) {
    // Walks through the buttons in turn, so some answers are right and some wrong.
    ASSERT_NO_FATAL_FAILURE(play_whole_game(Input::mouse, [](const Trial& trial, int answers) {
        return answers % static_cast<int>(trial.options.size());
    }));
    ASSERT_NO_FATAL_FAILURE(expect_one_completed_record());
    EXPECT_GT(correct_answers_, 0);
    EXPECT_LT(correct_answers_, 100);
    EXPECT_EQ(final_summary_drawn(),
              std::vector<std::string>{"전체 점수 " + std::to_string(correct_answers_) + " / 100"});

    push_quit();
    EXPECT_FALSE(step());
    game->_finish_session("stopped");
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(GameFlow, TouchOnlyGameEndsWithOneCompletedRecordAndATapReturnsToTheMenu) {
    // Every third answer is wrong.
    ASSERT_NO_FATAL_FAILURE(play_whole_game(Input::finger, [](const Trial& trial, int answers) {
        const int count = static_cast<int>(trial.options.size());
        return answers % 3 == 0 ? (trial.correct_index + 1) % count : trial.correct_index;
    }));
    ASSERT_NO_FATAL_FAILURE(expect_one_completed_record());
    EXPECT_EQ(correct_answers_, 66);

    push_finger(100, 100);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(records().size(), 1u);
}

// ---- the toast ----

TEST_F(GameFlow, ToastIsDrawnInSeventyOneFramesAfterAnAnswer) {
    RecordingSink sink;
    game->ui_renderer.redirect_to(&sink);
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());

    push_key(SDLK_RETURN);
    int drawn = 0;
    int timed = 0;
    for (int frame = 0; frame < 100 && (frame == 0 || game->state == GameState::feedback);
         ++frame) {
        sink.feedback_calls = 0;
        step();
        drawn += sink.feedback_calls;
        timed += game->feedback_timer > 0 ? 1 : 0;
        EXPECT_EQ(sink.feedback_calls, game->feedback_timer > 0 ? 1 : 0) << "frame " << frame;
    }
    EXPECT_EQ(timed, DESKTOP_TOAST_FRAMES);
    EXPECT_EQ(drawn, DESKTOP_TOAST_FRAMES);
    // The frame whose countdown reached 0 shows the next question, without a toast.
    EXPECT_TRUE(answering());
    EXPECT_EQ(game->level_manager.get_level_info().question, 2);
    EXPECT_EQ(game->total_trials, 1);
}

// ---- Escape and closing the window ----

TEST_F(GameFlow, EscapeDuringAQuestionRecordsTheAnswersGivenSoFarAsStopped) {
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());
    for (int index : {0, 1, 2}) {
        ASSERT_NO_FATAL_FAILURE(answer(Input::keyboard, index));
    }
    ASSERT_TRUE(answering());
    push_key(SDLK_ESCAPE);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    const auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    EXPECT_EQ(rows[0].correct_actions + rows[0].wrong_actions, 3);
    EXPECT_EQ(rows[0].correct_actions, correct_answers_);
    EXPECT_EQ(rows[0].score, correct_answers_);
}

TEST_F(GameFlow, EscapeDuringFeedbackCountsTheAnswerAndTheTimerRunsOnWithoutEffect) {
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());
    const bool correct = game->level_manager.get_current_trial().correct_index == 0;
    push_key(SDLK_SPACE);
    step();
    ASSERT_EQ(game->state, GameState::feedback);
    push_key(SDLK_ESCAPE);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(game->feedback_timer, DESKTOP_TOAST_FRAMES - 1);
    auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    EXPECT_EQ(rows[0].correct_actions, correct ? 1 : 0);
    EXPECT_EQ(rows[0].wrong_actions, correct ? 0 : 1);

    step(10);
    EXPECT_EQ(game->feedback_timer, DESKTOP_TOAST_FRAMES - 11);
    EXPECT_EQ(game->state, GameState::menu);

    // A new game before the countdown ends: the rest of the toast shows over the study
    // screen, and its end changes nothing there.
    push_key(SDLK_SPACE);
    step();
    EXPECT_EQ(game->feedback_timer, DESKTOP_TOAST_FRAMES - 12);
    step(DESKTOP_TOAST_FRAMES);
    EXPECT_EQ(game->feedback_timer, 0);
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_TRUE(game->level_study_active());
    EXPECT_EQ(game->total_trials, 0);
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(GameFlow, WindowCloseDuringFeedbackRecordsOnceAndTheShutdownAddsNothing) {
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());
    push_key(SDLK_SPACE);
    step();
    ASSERT_EQ(game->state, GameState::feedback);

    push_quit();
    EXPECT_FALSE(step());
    // The closing frame is still updated and drawn.
    EXPECT_EQ(game->feedback_timer, DESKTOP_TOAST_FRAMES - 1);
    EXPECT_FALSE(game->session_active);
    auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    EXPECT_EQ(rows[0].correct_actions + rows[0].wrong_actions, 1);

    game->_finish_session("stopped");
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(GameFlow, KeyAfterAWindowCloseInTheSameBatchIsNotHandled) {
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());
    push_quit();
    push_key(SDLK_SPACE);
    EXPECT_FALSE(step());
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_EQ(game->total_trials, 0);
    const auto rows = records();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "stopped");
    EXPECT_EQ(rows[0].correct_actions + rows[0].wrong_actions, 0);
}

TEST_F(GameFlow, ClosingInTheMenuOrTheGuideWritesNothing) {
    push_key(SDLK_i);
    step();
    ASSERT_EQ(game->state, GameState::license);
    push_key(SDLK_ESCAPE);
    step();
    ASSERT_EQ(game->state, GameState::menu);
    push_quit();
    EXPECT_FALSE(step());
    game->_finish_session("stopped");
    EXPECT_FALSE(fs::exists(session_file()));
    EXPECT_TRUE(fallback_untouched());
}

// ---- inputs that do nothing ----

TEST_F(GameFlow, PressesOutsideTheButtonsAndOtherMouseButtonsChooseNothing) {
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());
    ASSERT_EQ(game->option_rects.size(), 4u);
    const Rect first = game->option_rects[0];
    const Rect last = game->option_rects[3];
    struct Case {
        const char* what;
        std::function<void()> push_event;
    };
    const std::vector<Case> cases = {
        {"right edge of the first button", [&] { push_mouse(first.right(), first.centery()); }},
        {"bottom edge of the first button", [&] { push_mouse(first.centerx(), first.bottom()); }},
        {"right edge of the last button", [&] { push_mouse(last.right(), last.centery()); }},
        {"bottom edge of the last button", [&] { push_mouse(last.centerx(), last.bottom()); }},
        {"between the columns", [&] { push_mouse(first.right() + 12, first.centery()); }},
        {"between the rows", [&] { push_mouse(first.centerx(), first.bottom() + 12); }},
        {"on the board",
         [&] { push_mouse(game->board_rect.centerx(), game->board_rect.centery()); }},
        {"right button on a button",
         [&] { push_mouse(first.centerx(), first.centery(), SDL_BUTTON_RIGHT); }},
        {"middle button on a button",
         [&] { push_mouse(first.centerx(), first.centery(), SDL_BUTTON_MIDDLE); }},
        {"Space held down (auto-repeat)", [&] { push_key(SDLK_SPACE, true); }},
        {"Return held down (auto-repeat)", [&] { push_key(SDLK_RETURN, true); }},
        {"I while answering", [&] { push_key(SDLK_i); }},
        {"wheel while answering", [&] { push_wheel(-3); }},
    };
    for (const Case& c : cases) {
        c.push_event();
        step();
        EXPECT_TRUE(answering()) << c.what;
        EXPECT_EQ(game->total_trials, 0) << c.what;
        EXPECT_EQ(game->license_scroll_offset, 0) << c.what;
    }

    // The last pixel inside the button's right and bottom edges chooses it.
    push_mouse(first.right() - 1, first.bottom() - 1);
    step();
    EXPECT_EQ(game->state, GameState::feedback);
    EXPECT_EQ(game->total_trials, 1);
}

TEST_F(GameFlow, FeedbackAndLevelSummaryIgnoreTheirInactiveInputs) {
    // A held-down key does not start a game from the menu; Escape there does nothing.
    push_key(SDLK_SPACE, true);
    push_key(SDLK_ESCAPE);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_FALSE(game->session_active);

    push_key(SDLK_SPACE);
    step();
    push_key(SDLK_i);
    step();
    EXPECT_TRUE(game->level_study_active()) << "I on the study screen";
    ASSERT_NO_FATAL_FAILURE(leave_study());

    // During feedback: Space, Return, presses and I change nothing; the answer is counted.
    push_mouse(game->option_rects[1].centerx(), game->option_rects[1].centery());
    step();
    ASSERT_EQ(game->state, GameState::feedback);
    const int timer = game->feedback_timer;
    push_key(SDLK_SPACE);
    push_key(SDLK_RETURN);
    push_key(SDLK_i);
    push_key(SDLK_DOWN);
    push_mouse(game->option_rects[0].centerx(), game->option_rects[0].centery());
    push_finger(game->option_rects[0].centerx(), game->option_rects[0].centery());
    step();
    EXPECT_EQ(game->state, GameState::feedback);
    EXPECT_EQ(game->feedback_timer, timer - 1);
    EXPECT_EQ(game->total_trials, 1);
    EXPECT_EQ(game->keyboard_focus_index, 0);
    run_out_feedback();
    for (int question = 1; question < 5; ++question) {
        ASSERT_NO_FATAL_FAILURE(answer(Input::keyboard, 0));
    }

    // The level summary ignores Escape, I and arrows; Return starts the next level.
    ASSERT_EQ(game->state, GameState::level_complete);
    EXPECT_EQ(game->summary_lines, std::vector<std::string>{level_summary(game->total_score)});
    push_key(SDLK_ESCAPE);
    push_key(SDLK_i);
    push_key(SDLK_RIGHT);
    step();
    EXPECT_EQ(game->state, GameState::level_complete);
    EXPECT_TRUE(game->session_active);
    EXPECT_FALSE(fs::exists(session_file()));
    push_key(SDLK_RETURN);
    step();
    EXPECT_EQ(game->state, GameState::playing);
    EXPECT_EQ(game->level_manager.get_level_info().level, 2);
    EXPECT_EQ(game->total_trials, 5);
}

TEST_F(GameFlow, GuideScrollsByTheWheelAndKeepsItsOffsetWhenLeft) {
    push_wheel(-2);
    step();
    EXPECT_EQ(game->license_scroll_offset, 0) << "wheel in the menu";

    push_key(SDLK_i);
    step();
    ASSERT_EQ(game->state, GameState::license);
    push_wheel(1);
    step();
    EXPECT_EQ(game->license_scroll_offset, 0) << "away from the user at the start";
    push_wheel(-3);
    step();
    EXPECT_EQ(game->license_scroll_offset, 3) << "toward the user by 3";

    // Space and Return do not leave the guide.
    push_key(SDLK_SPACE);
    push_key(SDLK_RETURN);
    step();
    EXPECT_EQ(game->state, GameState::license);

    push_key(SDLK_ESCAPE);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(game->license_scroll_offset, 3);
    push_wheel(-5);
    step();
    EXPECT_EQ(game->license_scroll_offset, 3) << "wheel in the menu";

    push_key(SDLK_i);
    step();
    EXPECT_EQ(game->license_scroll_offset, 3);
    push_mouse(720, 450);
    step();
    EXPECT_EQ(game->state, GameState::menu);
    EXPECT_EQ(game->license_scroll_offset, 3);
    EXPECT_FALSE(game->session_active) << "the press leaves the guide, it starts no game";
}

// ---- a resize in the same batch ----

// A finger's place is a share of the window; after a resize in the same batch of events it
// must be scaled by the new surface, not by the one the last frame drew on.
TEST_F(GameFlow, FingerAfterAResizeInTheSameBatchIsScaledByTheNewSize) {
    push_key(SDLK_SPACE);
    step();
    ASSERT_NO_FATAL_FAILURE(leave_study());
    const Rect second = game->option_rects.at(1);
    const int width = game->screen()->w * 2;
    const int height = game->screen()->h * 2;
    // Scaled by the old surface, the same share lands at half the place: on no button.
    const Point old_place{second.centerx() / 2, second.centery() / 2};
    for (const Rect& option : game->option_rects) {
        ASSERT_FALSE(option.contains_point(old_place.x, old_place.y));
    }
    SDL_SetWindowSize(game->window(), width, height);
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 1;
    event.tfinger.x = (static_cast<float>(second.centerx()) + 0.5f) / static_cast<float>(width);
    event.tfinger.y = (static_cast<float>(second.centery()) + 0.5f) / static_cast<float>(height);
    push(event);
    step();
    EXPECT_EQ(game->state, GameState::feedback) << "the press landed on option 1";
    EXPECT_EQ(game->total_trials, 1);
}

// The desktop's list (its --medicines file) is given once, when the game is made, and every
// game of the run plays it; there is no page to ask.
class DesktopMedicines : public GameFixture {};

TEST_F(DesktopMedicines, EveryGameOfTheRunPlaysTheListItWasStartedWith) {
    EngineServices with_list = services();
    with_list.medicines = {{" 혈압약", "아침", "식후"}, {"당뇨약", "저녁", "식전 "}};
    game = std::make_unique<Game>(std::move(with_list));
    for (int round = 0; round < 2; ++round) {
        push_key(SDLK_SPACE);
        step();
        ASSERT_TRUE(game->level_study_active());
        const std::vector<std::string>& lines = game->level_manager.study_screens.at(0).lines;
        ASSERT_EQ(lines.size(), 4u);
        const std::set<std::string> shown(lines.begin(), lines.begin() + 2);
        EXPECT_EQ(shown, (std::set<std::string>{"혈압약 - 아침 식후", "당뇨약 - 저녁 식전"}));
        push_key(SDLK_ESCAPE);
        step();
        ASSERT_EQ(game->state, GameState::menu);
    }
}

}  // namespace
}  // namespace byeorisom::test
