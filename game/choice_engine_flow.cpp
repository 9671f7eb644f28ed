// The state machine: every key, press and wheel turn becomes a change of state; answers
// are judged, the toast timed, questions and levels advanced, and the play session
// opened, counted and closed.
#include <algorithm>

#include "choice_engine.hpp"
#include "keyboard_nav.hpp"
#include "platform_utils.hpp"

namespace byeorisom {

bool ChoiceGame::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                // Events after the close request in this batch are not handled.
                _finish_session("stopped");
                return false;
            case SDL_KEYDOWN:
                // Each physical press counts once: auto-repeat while held is ignored.
                if (event.key.repeat == 0) {
                    _handle_key(event.key.keysym.sym);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    if (const auto pos = get_touch_pos(event, screen_, host_page_)) {
                        _pointer_pressed(*pos);
                    }
                }
                break;
            case SDL_FINGERDOWN:
                if (const auto pos = get_touch_pos(event, screen_, host_page_)) {
                    _pointer_pressed(*pos);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (state == GameState::license) {
                    // Away from the user scrolls toward the start, never past it.
                    const long long offset =
                        static_cast<long long>(license_scroll_offset) - event.wheel.y;
                    license_scroll_offset =
                        static_cast<int>(std::clamp<long long>(offset, 0, 1'000'000));
                }
                break;
            default:
                break;
        }
    }
    return true;
}

void ChoiceGame::_handle_key(SDL_Keycode key) {
    const bool answering = state == GameState::playing && !level_study_active() && !study_phase;
    switch (key) {
        case SDLK_i:
            if (state == GameState::menu) {
                state = GameState::license;
            }
            break;
        case SDLK_ESCAPE:
            if (state == GameState::license) {
                state = GameState::menu;
            } else if (state == GameState::playing || state == GameState::feedback) {
                _finish_session("stopped");
                state = GameState::menu;
            }
            break;
        case SDLK_LEFT:
        case SDLK_RIGHT:
        case SDLK_UP:
        case SDLK_DOWN:
            if (answering) {
                const ArrowKey arrow = key == SDLK_LEFT    ? ArrowKey::left
                                       : key == SDLK_RIGHT ? ArrowKey::right
                                       : key == SDLK_UP    ? ArrowKey::up
                                                           : ArrowKey::down;
                keyboard_focus_index = move_rect_focus(option_rects, keyboard_focus_index, arrow);
            }
            break;
        case SDLK_SPACE:
        case SDLK_RETURN:
            if (state == GameState::menu) {
                _start_new_game();
            } else if (state == GameState::playing && level_study_active()) {
                _advance_study();
            } else if (state == GameState::playing && study_phase) {
                study_phase = false;
            } else if (answering) {
                _handle_choice(keyboard_focus_index);
            } else if (state == GameState::level_complete) {
                _go_next_level();
            } else if (state == GameState::game_complete) {
                state = GameState::menu;
            }
            break;
        default:
            break;
    }
}

void ChoiceGame::_pointer_pressed(Point pointer_pos) {
    switch (state) {
        case GameState::menu:
            _start_new_game();
            break;
        case GameState::playing:
            if (level_study_active()) {
                _advance_study();
            } else if (study_phase) {
                study_phase = false;
            } else {
                for (std::size_t i = 0; i < option_rects.size(); ++i) {
                    if (option_rects[i].contains_point(pointer_pos.x, pointer_pos.y)) {
                        _handle_choice(static_cast<int>(i));
                        break;
                    }
                }
            }
            break;
        case GameState::level_complete:
            _go_next_level();
            break;
        case GameState::game_complete:
        case GameState::license:
            state = GameState::menu;
            break;
        case GameState::feedback:
            break;
    }
}

void ChoiceGame::update() {
    if (feedback_timer > 0) {
        --feedback_timer;
        if (feedback_timer == 0 && state == GameState::feedback) {
            _advance_after_feedback();
        }
    }
}

bool ChoiceGame::level_study_active() const {
    return !study_screens.empty() && study_index < static_cast<int>(study_screens.size());
}

void ChoiceGame::start_level(int level_index) {
    _ensure_session_started();
    level_manager.start_level(level_index);
    study_screens = level_manager.study_screens;
    study_index = 0;
    _prepare_trial();
}

void ChoiceGame::_start_new_game() {
    total_score = 0;
    total_trials = 0;
    start_level(0);
}

void ChoiceGame::_go_next_level() {
    level_manager.next_level();
    start_level(level_manager.current_level);
}

void ChoiceGame::_prepare_trial() {
    const Trial& trial = level_manager.get_current_trial();
    _layout(static_cast<int>(trial.options.size()));
    keyboard_focus_index = 0;
    pending_advance = false;
    question_shown_ms_.reset();
    study_phase = !trial.study_text.empty();
    state = GameState::playing;
}

void ChoiceGame::_layout(int option_count) {
    BoardLayout layout =
        layout_board(SCREEN_WIDTH(), SCREEN_HEIGHT(), settings_.OPTION_COLUMNS, option_count);
    board_rect = layout.board_rect;
    prompt_rect = layout.prompt_rect;
    option_rects = std::move(layout.option_rects);
}

void ChoiceGame::_advance_study() {
    ++study_index;
}

void ChoiceGame::_set_feedback(std::string_view message_key, Color color) {
    feedback_text = std::string(language_manager.get_text(message_key));
    feedback_color = color;
    feedback_timer = FEEDBACK_FRAMES;
}

void ChoiceGame::_handle_choice(int option_index) {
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
    pending_advance = true;
    state = GameState::feedback;
}

void ChoiceGame::_log_answer(const Trial& trial, const LevelInfo& info, int option_index,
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

void ChoiceGame::_advance_after_feedback() {
    if (!pending_advance) {
        state = GameState::playing;
        return;
    }
    if (level_manager.next_trial()) {
        _prepare_trial();
        return;
    }
    const LevelInfo info = level_manager.get_level_info();
    summary_lines = {"이번 단계 점수 " + std::to_string(info.score) + " / " +
                     std::to_string(info.total_questions)};
    if (level_manager.is_last_level()) {
        state = GameState::game_complete;
        _finish_session("completed");
    } else {
        state = GameState::level_complete;
    }
}

void ChoiceGame::_ensure_session_started() {
    if (!session_active) {
        // A folder that cannot be made does not stop play; the record finds another home.
        session_logger.start(std::string(language_manager.get_current_language()));
        session_active = true;
    }
}

void ChoiceGame::_finish_session(const std::string& status) {
    if (session_active) {
        session_logger.finish(status);
        session_active = false;
    }
}

}  // namespace byeorisom
