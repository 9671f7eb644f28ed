// The state machine: every action becomes a change of state by one set of rules; answers
// are judged, the toast timed, questions and levels advanced, and the play session opened,
// counted and closed.
#include "game_flow.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <chrono>

#include "board_layout.hpp"

namespace byeorisom {

namespace {

struct PageWord {
    std::string_view word;
    Action action;
};

// One row per button of the host page. A new word is one more row here and, if it needs
// one, one more path in `_go_on` or `_back`.
Action new_game_at(int level_index) {
    Action action = action_of(ActionKind::go_on, InputSource::page);
    action.new_game_level = level_index;
    return action;
}

Action study_button() {
    Action action = action_of(ActionKind::go_on, InputSource::page);
    action.from_study_button = true;
    return action;
}

Action slow_feedback_set(bool on) {
    Action action = action_of(ActionKind::set_slow_feedback, InputSource::page);
    action.option = on ? 1 : 0;
    return action;
}

const std::array<PageWord, 9> PAGE_WORDS{{
    {"start", new_game_at(0)},
    {"next", action_of(ActionKind::go_on, InputSource::page)},
    {"menu", action_of(ActionKind::back, InputSource::page)},
    {"guide", action_of(ActionKind::guide, InputSource::page)},
    {"stop", action_of(ActionKind::stop, InputSource::page)},
    {"studied", study_button()},
    {"slow:1", slow_feedback_set(true)},
    {"slow:0", slow_feedback_set(false)},
    {"keys", action_of(ActionKind::keys_seen, InputSource::page)},
}};

// The number of a word "<name>:<digits>", or nothing for any other word (signs, spaces and
// numbers too large for an int included).
std::optional<int> word_number(std::string_view word, std::string_view name) {
    if (word.size() <= name.size() + 1 || word.substr(0, name.size()) != name ||
        word[name.size()] != ':') {
        return std::nullopt;
    }
    const std::string_view digits = word.substr(name.size() + 1);
    if (digits[0] < '0' || digits[0] > '9') {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::int64_t steady_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<Action> action_for_word(std::string_view word) {
    for (const PageWord& row : PAGE_WORDS) {
        if (row.word == word) {
            return row.action;
        }
    }
    if (const auto level = word_number(word, "continue"); level && *level >= 1) {
        return new_game_at(*level - 1);
    }
    if (const auto option = word_number(word, "choose")) {
        Action action = action_of(ActionKind::choose, InputSource::page);
        action.option = *option;
        return action;
    }
    return std::nullopt;
}

GameFlow::GameFlow(const FlowSettings& settings, std::uint32_t seed,
                   SessionLoggerOptions logger_options, std::function<std::int64_t()> monotonic_ms)
    : level_manager(seed),
      session_logger(std::string(settings.SESSION_NAME), std::move(logger_options)),
      option_columns_(settings.OPTION_COLUMNS),
      monotonic_ms_(monotonic_ms ? std::move(monotonic_ms) : steady_clock_ms) {}

void GameFlow::_note_question_shown() {
    if (!question_shown_ms_) {
        question_shown_ms_ = monotonic_ms_();
    }
}

bool GameFlow::answering() const {
    return state == GameState::playing && !level_study_active() && !study_phase;
}

bool GameFlow::apply(const Action& action) {
    switch (action.kind) {
        case ActionKind::go_on:
            return _go_on(action);
        case ActionKind::back:
            return _back(action);
        case ActionKind::guide:
            if (state != GameState::menu) {
                return false;
            }
            state = GameState::license;
            return true;
        case ActionKind::move_focus:
            if (!answering()) {
                return false;
            }
            keyboard_focus_index =
                move_rect_focus(option_rects, keyboard_focus_index, action.arrow);
            return true;
        case ActionKind::choose:
            if (!answering() || action.option < 0 ||
                action.option >= static_cast<int>(option_rects.size())) {
                return false;
            }
            _handle_choice(action.option);
            return true;
        case ActionKind::stop:
            if (state != GameState::playing && state != GameState::feedback) {
                return false;
            }
            _go_menu(Leftovers::keep);
            return true;
        case ActionKind::scroll: {
            if (state != GameState::license) {
                return false;
            }
            // Away from the user scrolls toward the start, never past it.
            const long long offset =
                static_cast<long long>(license_scroll_offset) - action.wheel_steps;
            license_scroll_offset = static_cast<int>(std::clamp<long long>(offset, 0, 1'000'000));
            return true;
        }
        case ActionKind::set_slow_feedback:
            slow_feedback = action.option != 0;
            return true;
        case ActionKind::keys_seen:
            keys_seen = true;
            return true;
    }
    return false;
}

bool GameFlow::_go_on(const Action& action) {
    if (action.source == InputSource::page) {
        // A page button counts only on the screen that shows it; a late click is dropped.
        if (action.from_study_button) {
            if (state != GameState::playing || !(level_study_active() || study_phase)) {
                return false;
            }
            if (level_study_active()) {
                _advance_study();
            } else {
                study_phase = false;
            }
            return true;
        }
        if (action.new_game_level) {
            const int level = *action.new_game_level;
            if (state != GameState::menu || level < 0 ||
                level >= level_manager.get_total_levels()) {
                return false;
            }
            _start_new_game(level, Leftovers::clear);
            return true;
        }
        // The level summary's next button: what Space does there; and the waiting toast's
        // 다음.
        if (state != GameState::level_complete && !toast_waits()) {
            return false;
        }
    }
    switch (state) {
        case GameState::menu:
            _start_new_game();
            return true;
        case GameState::playing:
            if (level_study_active()) {
                _advance_study();
            } else if (study_phase) {
                study_phase = false;
            } else if (!action.at) {
                // A key chooses the focused option.
                _handle_choice(keyboard_focus_index);
            } else {
                // A press chooses the first option under it; between the buttons, nothing.
                const auto hit = std::find_if(
                    option_rects.begin(), option_rects.end(),
                    [&](const Rect& r) { return r.contains_point(action.at->x, action.at->y); });
                if (hit == option_rects.end()) {
                    return false;
                }
                _handle_choice(static_cast<int>(hit - option_rects.begin()));
            }
            return true;
        case GameState::level_complete:
            _go_next_level();
            return true;
        case GameState::game_complete:
            _go_menu(Leftovers::keep);
            return true;
        case GameState::license:
            // A press anywhere leaves the guide; Space and Return do not.
            if (action.source != InputSource::pointer) {
                return false;
            }
            _go_menu(Leftovers::keep);
            return true;
        case GameState::feedback:
            // Before the toast has had its usual time the press is the answer's own second
            // tap, or a key still going down: it is no 다음.
            if (!toast_waits()) {
                return false;
            }
            feedback_timer = 0;
            _advance_after_feedback();
            return true;
    }
    return false;
}

bool GameFlow::_back(const Action& action) {
    // The page's menu button sits on the dialogs and the guide; Escape works in play and on
    // the guide, and is no way out of a summary, which a key moves on from instead.
    const bool applies = action.source == InputSource::page
                             ? state == GameState::level_complete ||
                                   state == GameState::game_complete || state == GameState::license
                             : state == GameState::license || state == GameState::playing ||
                                   state == GameState::feedback;
    if (!applies) {
        return false;
    }
    _go_menu(action.source == InputSource::page ? Leftovers::clear : Leftovers::keep);
    return true;
}

bool GameFlow::toast_waits() const {
    return slow_feedback && state == GameState::feedback && pending_advance && feedback_timer == 1;
}

void GameFlow::update() {
    // 천천히 보기 holds the toast on its last frame until the player moves on.
    if (toast_waits()) {
        return;
    }
    if (feedback_timer > 0) {
        --feedback_timer;
        if (feedback_timer == 0 && state == GameState::feedback) {
            _advance_after_feedback();
        }
    }
}

bool GameFlow::level_study_active() const {
    return !study_screens.empty() && study_index < static_cast<int>(study_screens.size());
}

void GameFlow::start_level(int level_index) {
    _ensure_session_started();
    level_manager.start_level(level_index);
    study_screens = level_manager.study_screens;
    study_index = 0;
    _prepare_trial();
}

void GameFlow::_start_new_game(int first_level, Leftovers leftovers) {
    total_score = 0;
    total_trials = 0;
    if (leftovers == Leftovers::clear) {
        _clear_leftovers();
    }
    _choose_medicines();
    start_level(first_level);
}

void GameFlow::_go_next_level() {
    // The last level ends in the final summary, never in a level summary that leads on.
    assert(!level_manager.is_last_level() && "no level follows the last one");
    level_manager.next_level();
    start_level(level_manager.current_level);
}

void GameFlow::_go_menu(Leftovers leftovers) {
    // With no session open (the menu, the guide, the final summary) this writes nothing.
    _finish_session("stopped");
    if (leftovers == Leftovers::clear) {
        _clear_leftovers();
    }
    state = GameState::menu;
}

void GameFlow::_clear_leftovers() {
    feedback_text.clear();
    feedback_timer = 0;
    summary_lines.clear();
    license_scroll_offset = 0;
}

void GameFlow::_prepare_trial() {
    const Trial& trial = level_manager.get_current_trial();
    _layout(static_cast<int>(trial.options.size()));
    keyboard_focus_index = 0;
    pending_advance = false;
    chosen_option = -1;
    chosen_correct = false;
    question_shown_ms_.reset();
    study_phase = !trial.study_text.empty();
    state = GameState::playing;
}

void GameFlow::_layout(int option_count) {
    BoardLayout layout =
        layout_board(SCREEN_WIDTH(), SCREEN_HEIGHT(), option_columns_, option_count);
    board_rect = layout.board_rect;
    prompt_rect = layout.prompt_rect;
    option_rects = std::move(layout.option_rects);
}

void GameFlow::_advance_study() {
    ++study_index;
}

void GameFlow::_set_feedback(std::string_view message_key, Color color) {
    feedback_text = std::string(language_manager.get_text(message_key));
    feedback_color = color;
    feedback_timer = FEEDBACK_FRAMES;
}

void GameFlow::_handle_choice(int option_index) {
    if (state != GameState::playing || study_phase || level_study_active()) {
        return;
    }
    if (option_index < 0 || option_index >= static_cast<int>(option_rects.size())) {
        return;
    }
    const Trial& trial = level_manager.get_current_trial();
    const LevelInfo info = level_manager.get_level_info();
    const bool correct = level_manager.check_answer(option_index);
    ++total_trials;
    if (correct) {
        ++total_score;
        session_logger.increment("correct_actions");
        _set_feedback("correct", COLORS.SUCCESS);
    } else {
        session_logger.increment("wrong_actions");
        _set_feedback("wrong", COLORS.ERROR);
    }
    // The session's score is the game's running total, not the level's.
    session_logger.set_metric("score", total_score);
    _log_answer(trial, info, option_index, correct);
    chosen_option = option_index;
    chosen_correct = correct;
    pending_advance = true;
    state = GameState::feedback;
}

void GameFlow::_log_answer(const Trial& trial, const LevelInfo& info, int option_index,
                           bool correct) {
    const auto option_text = [&](int index) {
        return index >= 0 && index < static_cast<int>(trial.options.size())
                   ? trial.options[static_cast<std::size_t>(index)]
                   : std::string();
    };
    // A question answered before any frame showed it (not possible by hand) counts as 0.
    const std::int64_t response_ms =
        question_shown_ms_ ? std::max<std::int64_t>(0, monotonic_ms_() - *question_shown_ms_) : 0;
    AnswerRow row = {{"level", std::to_string(info.level)},
                     {"question", std::to_string(info.question)}};
    row.insert(row.end(), trial.log_fields.begin(), trial.log_fields.end());
    row.emplace_back("chosen", option_text(option_index));
    row.emplace_back("answer", option_text(trial.correct_index));
    row.emplace_back("correct", correct ? "1" : "0");
    row.emplace_back("response_ms", std::to_string(response_ms));
    session_logger.log_answer(row);
}

void GameFlow::_advance_after_feedback() {
    // Only a judged answer enters the toast's state, so one always waits here.
    assert(pending_advance && "feedback without a judged answer");
    if (level_manager.next_trial()) {
        _prepare_trial();
        return;
    }
    const LevelInfo info = level_manager.get_level_info();
    summary_lines = {std::string(language_manager.get_text("level_score")) + " " +
                     std::to_string(info.score) + " / " + std::to_string(info.total_questions)};
    if (level_manager.is_last_level()) {
        state = GameState::game_complete;
        _finish_session("completed");
    } else {
        state = GameState::level_complete;
    }
}

void GameFlow::_ensure_session_started() {
    if (!session_active) {
        // A folder that cannot be made does not stop play; the record finds another home.
        session_logger.start(std::string(language_manager.get_current_language()));
        session_active = true;
    }
}

void GameFlow::_finish_session(const std::string& status) {
    if (session_active) {
        session_logger.finish(status);
        session_active = false;
    }
}

}  // namespace byeorisom
