// Reads the key of the frame the game would draw now, from the fields its screens and the
// state payload read.
#include "frame_key.hpp"

#include "choice_engine.hpp"

namespace byeorisom {

FrameKey frame_key(const ChoiceGame& game) {
    FrameKey key;
    key.state = game.state;
    if (game.window() != nullptr) {
        SDL_GetWindowSize(game.window(), &key.width, &key.height);
    }
    key.focus_index = game.keyboard_focus_index;
    const bool playing = game.state == GameState::playing || game.state == GameState::feedback;
    key.toast = playing && game.feedback_timer > 0;
    if (key.toast) {
        key.toast_text = game.feedback_text;
        key.toast_color = game.feedback_color;
    }
    key.total_score = game.total_score;
    key.total_trials = game.total_trials;
    key.study_phase = game.study_phase;
    key.study_index = game.study_index;
    key.study_count = static_cast<int>(game.study_screens.size());
    key.license_scroll_offset = game.license_scroll_offset;
    key.summary_lines = game.summary_lines;
    if (playing && !game.level_manager.trials.empty()) {
        const LevelInfo info = game.level_manager.get_level_info();
        key.level = info.level;
        key.question = info.question;
        key.total_questions = info.total_questions;
        key.level_score = info.score;
        if (game.level_study_active()) {
            const StudyScreen& screen = game.study_screens[game.study_index];
            key.texts.push_back(screen.title);
            key.texts.push_back(screen.image);
            key.texts.insert(key.texts.end(), screen.lines.begin(), screen.lines.end());
        } else {
            const Trial& trial = game.level_manager.get_current_trial();
            key.option_count = static_cast<int>(trial.options.size());
            key.texts.push_back(trial.prompt);
            key.texts.push_back(trial.image);
            key.texts.push_back(trial.study_text);
            key.texts.insert(key.texts.end(), trial.options.begin(), trial.options.end());
            key.texts.insert(key.texts.end(), trial.option_images.begin(),
                             trial.option_images.end());
        }
    }
    return key;
}

}  // namespace byeorisom
