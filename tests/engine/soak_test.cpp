// A long day of play in one run of the game: whole games that end completed alternate with
// games abandoned by Escape at a random moment, each leaving exactly one well-formed session
// record; and game processes killed outright at random moments, which must never leave half
// a record behind in the session file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_fixture.hpp"

namespace byeorisom::test {
namespace {

// Eight runs of the game, each with its own session file; 200 games in all, half of them
// played to the end. Eight runs keep each test case well inside the test timeout under the
// sanitizers.
constexpr int SOAK_RUNS = 8;
constexpr int GAMES_PER_RUN = 25;
constexpr int ANSWERS_PER_GAME = TOTAL_LEVELS * TRIALS_PER_LEVEL;

// What a game's record must say.
struct Expected {
    std::string status;
    int correct = 0;
    int wrong = 0;
};

// Where an abandoned game is left: Escape after `answers` answers, at `moment`.
enum class Moment { study_screen, question, feedback, level_summary };
struct Abandon {
    int answers = 0;
    Moment moment = Moment::question;
    int feedback_frames = 0;  // frames of the toast already run, for Moment::feedback
};

enum class Input { space, enter, mouse, finger };

// The fields of one CSV line, split at commas (no value this game writes is quoted).
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool is_date_time(const std::string& text) {
    // 2025-03-14T09:05:07
    static const std::string PATTERN = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != PATTERN.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (PATTERN[i] == 'd' ? !digit : text[i] != PATTERN[i]) {
            return false;
        }
    }
    return true;
}

bool is_count(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// The file's lines without their CR LF; a failure names any line that is not whole.
::testing::AssertionResult whole_lines(const std::string& bytes, std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            return ::testing::AssertionFailure()
                   << "line " << lines.size() + 1 << " does not end with CR LF: \""
                   << bytes.substr(start) << "\"";
        }
        const std::string line = bytes.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) {
            return ::testing::AssertionFailure()
                   << "line " << lines.size() + 1 << " holds a stray line break";
        }
        lines.push_back(line);
        start = end + 2;
    }
    return ::testing::AssertionSuccess();
}

// Every line of a session file whole: the header first, then records of twelve fields in
// the columns' forms. Gives the records' fields.
::testing::AssertionResult well_formed_session_file(const std::string& bytes,
                                                    std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> lines;
    if (auto whole = whole_lines(bytes, lines); !whole) {
        return whole;
    }
    if (lines.empty()) {
        return ::testing::AssertionSuccess();
    }
    const std::string header = SessionLogger::header_record();
    if (lines[0] != header.substr(0, header.size() - 2)) {
        return ::testing::AssertionFailure() << "first line is not the header: " << lines[0];
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = split_fields(lines[i]);
        const bool ok = fields.size() == 12 && fields[0] == std::string(Game::SESSION_NAME) &&
                        (fields[1] == "completed" || fields[1] == "stopped") &&
                        is_date_time(fields[2]) && is_date_time(fields[3]) &&
                        fields[2] <= fields[3] && is_count(fields[4]) && fields[5] == "ko" &&
                        is_count(fields[6]) && is_count(fields[7]) && is_count(fields[8]) &&
                        is_count(fields[9]) && is_count(fields[10]) && is_count(fields[11]);
        if (!ok) {
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << " is malformed: " << lines[i];
        }
        rows.push_back(std::move(fields));
    }
    return ::testing::AssertionSuccess();
}

std::string read_all(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Soak : public GameFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        random_.seed(static_cast<std::uint32_t>(1000 + GetParam()));
        make_game();
    }

    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    // A point inside `rect`, a pixel clear of its edges.
    Point somewhere_in(const Rect& rect) {
        return {uniform(rect.x + 1, rect.right() - 2), uniform(rect.y + 1, rect.bottom() - 2)};
    }

    // Space, Enter, or a press anywhere: starts a game, leaves a study screen, goes on
    // from a summary.
    void go_on() {
        const Point anywhere = somewhere_in({0, 0, 1440, 900});
        switch (static_cast<Input>(uniform(0, 3))) {
            case Input::space:
                push_key(SDLK_SPACE);
                break;
            case Input::enter:
                push_key(SDLK_RETURN);
                break;
            case Input::mouse:
                push_mouse(anywhere.x, anywhere.y);
                break;
            case Input::finger:
                push_finger(anywhere.x, anywhere.y);
                break;
        }
        step();
    }

    // A random option by a random kind of input; the answer's frame runs.
    void answer_randomly() {
        ASSERT_TRUE(answering());
        const Trial& trial = game->level_manager.get_current_trial();
        const int index = uniform(0, static_cast<int>(trial.options.size()) - 1);
        const bool correct = index == trial.correct_index;
        const Point at = somewhere_in(game->option_rects.at(index));
        switch (static_cast<Input>(uniform(0, 3))) {
            case Input::space:
            case Input::enter:
                for (int column = 0; column < index % 2; ++column) {
                    push_key(SDLK_RIGHT);
                }
                for (int row = 0; row < index / 2; ++row) {
                    push_key(SDLK_DOWN);
                }
                push_key(uniform(0, 1) == 0 ? SDLK_SPACE : SDLK_RETURN);
                break;
            case Input::mouse:
                push_mouse(at.x, at.y);
                break;
            case Input::finger:
                push_finger(at.x, at.y);
                break;
        }
        step();
        ASSERT_EQ(game->state, GameState::feedback) << "option " << index << " was not chosen";
        ++answers_;
        (correct ? correct_ : wrong_) += 1;
    }

    // The toast's countdown by the update step alone, `frames` of it: the same frames and
    // the same timer as a paced game, only not drawn (every frame with input is drawn).
    void count_down(int frames) {
        for (int i = 0; i < frames; ++i) {
            game->update();
        }
    }

    // Lets the toast run out: from the answer to the next screen takes its whole length.
    void run_out_toast() {
        ASSERT_EQ(game->state, GameState::feedback);
        const int left = game->feedback_timer;
        count_down(left);
        ASSERT_NE(game->state, GameState::feedback);
        EXPECT_EQ(left + 1, FEEDBACK_DURATION) << "the toast's length changed";
    }

    void escape() {
        push_key(SDLK_ESCAPE);
        step();
    }

    // One game from the menu: to the final summary and back to the menu, or, given an
    // abandon point, until Escape there takes it back to the menu.
    void play(const std::optional<Abandon>& abandon) {
        answers_ = correct_ = wrong_ = 0;
        const auto here = [&](Moment moment) {
            return abandon && abandon->answers == answers_ && abandon->moment == moment;
        };
        ASSERT_EQ(game->state, GameState::menu);
        go_on();
        for (;;) {
            ASSERT_EQ(game->state, GameState::playing);
            ASSERT_TRUE(game->level_study_active());
            if (here(Moment::study_screen) || here(Moment::level_summary)) {
                return escape();
            }
            go_on();
            for (int question = 0; question < TRIALS_PER_LEVEL; ++question) {
                if (here(Moment::question)) {
                    return escape();
                }
                ASSERT_NO_FATAL_FAILURE(answer_randomly());
                if (here(Moment::feedback)) {
                    count_down(abandon->feedback_frames);
                    ASSERT_EQ(game->state, GameState::feedback);
                    return escape();
                }
                ASSERT_NO_FATAL_FAILURE(run_out_toast());
            }
            if (game->state == GameState::game_complete) {
                ASSERT_EQ(answers_, ANSWERS_PER_GAME);
                ASSERT_FALSE(game->session_active) << "the final summary closes the session";
                return go_on();
            }
            ASSERT_EQ(game->state, GameState::level_complete);
            if (here(Moment::level_summary)) {
                // Escape does nothing on a level summary: the game goes on to the next
                // level's study screen and is left there.
                escape();
                ASSERT_EQ(game->state, GameState::level_complete);
                ASSERT_TRUE(game->session_active);
            }
            go_on();
        }
    }

    // Escape after a random number of answers, at a moment that exists at that point.
    Abandon random_abandon() {
        Abandon abandon;
        abandon.answers = uniform(0, ANSWERS_PER_GAME - 1);
        std::vector<Moment> moments = {Moment::question};
        if (abandon.answers > 0) {
            moments.push_back(Moment::feedback);
        }
        if (abandon.answers % TRIALS_PER_LEVEL == 0) {
            moments.push_back(Moment::study_screen);
            if (abandon.answers > 0) {
                moments.push_back(Moment::level_summary);
            }
        }
        abandon.moment = moments[uniform(0, static_cast<int>(moments.size()) - 1)];
        abandon.feedback_frames = uniform(0, FEEDBACK_DURATION - 2);
        return abandon;
    }

    std::mt19937 random_;
    int answers_ = 0;
    int correct_ = 0;
    int wrong_ = 0;
};

TEST_P(Soak, CompletedAndAbandonedGamesLeaveOneWellFormedRecordEach) {
    std::vector<Expected> expected;
    for (int played = 0; played < GAMES_PER_RUN; ++played) {
        const bool abandoned = played % 2 == 1;
        SCOPED_TRACE("game " + std::to_string(played + 1) + (abandoned ? ", abandoned" : ""));
        ASSERT_NO_FATAL_FAILURE(play(abandoned ? std::optional(random_abandon()) : std::nullopt));
        ASSERT_EQ(game->state, GameState::menu);
        ASSERT_FALSE(game->session_active);
        expected.push_back({abandoned ? "stopped" : "completed", correct_, wrong_});
        ASSERT_EQ(records().size(), expected.size()) << "one record per game";
    }

    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(well_formed_session_file(read_all(session_file()), rows));
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE("record " + std::to_string(i + 1));
        EXPECT_EQ(row[1], expected[i].status);
        EXPECT_EQ(std::stoi(row[7]), expected[i].correct);
        EXPECT_EQ(std::stoi(row[8]), expected[i].wrong);
        EXPECT_EQ(row[11], row[7]) << "the score is the game's correct answers";
        EXPECT_EQ(row[6] + row[9] + row[10], "000");
        if (expected[i].status == "completed") {
            EXPECT_EQ(expected[i].correct + expected[i].wrong, ANSWERS_PER_GAME);
        }
    }
    EXPECT_TRUE(fallback_untouched());
}

INSTANTIATE_TEST_SUITE_P(TwoHundredGames, Soak, ::testing::Range(0, SOAK_RUNS));

// ---- killed outright ----

// The child's side: a game that plays short sessions as fast as it can, each a question
// answered and left by Escape, so records are being written all the time. Never returns.
[[noreturn]] void play_until_killed(const fs::path& folder, std::uint32_t seed) {
    Game game(support::test_services(folder, seed));
    const auto press = [&](SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        game.frame();
    };
    for (;;) {
        press(SDLK_SPACE);   // a new game
        press(SDLK_SPACE);   // past the study screen
        press(SDLK_RETURN);  // an answer
        while (game.feedback_timer > 1) {
            game.update();
        }
        game.frame();
        press(SDLK_ESCAPE);  // the session's record
    }
}

TEST(SoakKilled, KilledAtRandomMomentsTheSessionFileHoldsOnlyWholeRecords) {
    TempDir folder;
    const fs::path file = folder.path() / "logs" / SESSION_FILE_NAME;
    std::mt19937 random(4242);
    constexpr int KILLS = 16;
    std::size_t records_seen = 0;
    for (int round = 0; round < KILLS; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "cannot start a game process";
        if (child == 0) {
            play_until_killed(folder.path(), static_cast<std::uint32_t>(round));
        }
        // Early kills land during start-up or the first record, later ones anywhere.
        const int wait_ms = std::uniform_int_distribution<int>(0, 1200)(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game process ended by itself before it was killed (status " << status << ")";

        std::vector<std::vector<std::string>> rows;
        ASSERT_TRUE(well_formed_session_file(read_all(file), rows))
            << "after kill " << round + 1 << ", " << wait_ms << " ms in";
        EXPECT_GE(rows.size(), records_seen) << "records were lost";
        for (const auto& row : rows) {
            EXPECT_EQ(row[1], "stopped");
            EXPECT_EQ(std::stoi(row[7]) + std::stoi(row[8]), 1);
        }
        records_seen = rows.size();
    }
    EXPECT_GT(records_seen, 0u) << "no game lived long enough to write a record";
    EXPECT_FALSE(fs::exists(folder.path() / "fallback"));
}

}  // namespace
}  // namespace byeorisom::test
