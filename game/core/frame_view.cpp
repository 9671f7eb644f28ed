// Reads one frame's view from the flow: the screen it shows, its top bar and summaries in
// the text table's words, the question or study screen on it, and its toast.
#include "frame_view.hpp"

#include <algorithm>

#include "game_flow.hpp"

namespace byeorisom {

std::string_view screen_kind_name(ScreenKind screen) {
    switch (screen) {
        case ScreenKind::menu:
            return "menu";
        case ScreenKind::study:
            return "study";
        case ScreenKind::question_study:
            return "question_study";
        case ScreenKind::question:
            return "question";
        case ScreenKind::feedback:
            return "feedback";
        case ScreenKind::level_complete:
            return "level_complete";
        case ScreenKind::game_complete:
            return "game_complete";
        case ScreenKind::guide:
            return "guide";
    }
    return "menu";
}

namespace {

// The play screens: the level's study screen, or its question with the top bar over it.
void read_play(const GameFlow& flow, const LevelInfo& info, FrameView& view) {
    const auto text = [&](std::string_view key) {
        return std::string(flow.language_manager.get_text(key));
    };
    const std::string level_line = text("level") + " " + std::to_string(info.level);
    if (flow.level_study_active()) {
        const StudyScreen& screen = flow.study_screens[static_cast<std::size_t>(flow.study_index)];
        view.screen = ScreenKind::study;
        view.study_title = screen.title;
        view.study_image = screen.image;
        view.study_lines = screen.lines;
        view.board_rect = flow.board_rect;
        view.top_bar = {{level_line},
                        text("study_now"),
                        {std::to_string(flow.study_index + 1) + " / " +
                         std::to_string(flow.study_screens.size())}};
        return;
    }
    const Trial& trial = flow.level_manager.get_current_trial();
    view.screen = flow.state == GameState::feedback
                      ? ScreenKind::feedback
                      : (flow.study_phase ? ScreenKind::question_study : ScreenKind::question);
    view.question = info.question;
    view.prompt = trial.prompt;
    view.prompt_image = trial.image;
    view.study_text = trial.study_text;
    view.options = trial.options;
    view.option_images = trial.option_images;
    view.board_rect = flow.board_rect;
    view.prompt_rect = flow.prompt_rect;
    if (!flow.study_phase) {
        view.option_rects = flow.option_rects;
        if (!view.option_rects.empty()) {
            view.focus_index = std::clamp(flow.keyboard_focus_index, 0,
                                          static_cast<int>(view.option_rects.size()) - 1);
        }
    }
    if (flow.state == GameState::feedback) {
        view.chosen_option = flow.chosen_option;
        view.correct_option = trial.correct_index;
    }
    view.top_bar = {{level_line, text("question") + " " + std::to_string(info.question) + " / " +
                                     std::to_string(info.total_questions)},
                    text(flow.study_phase ? "study_now" : "pick_answer"),
                    {text("score") + " " + std::to_string(info.score)}};
}

}  // namespace

FrameView frame_view(const GameFlow& flow) {
    FrameView view;
    view.state = flow.state;
    view.keys_seen = flow.keys_seen;
    view.level_count = flow.level_manager.get_total_levels();
    const bool has_level = !flow.level_manager.trials.empty();
    const LevelInfo info = has_level ? flow.level_manager.get_level_info() : LevelInfo{};
    switch (flow.state) {
        case GameState::menu:
            view.screen = ScreenKind::menu;
            return view;
        case GameState::license:
            view.screen = ScreenKind::guide;
            view.license_scroll_offset = flow.license_scroll_offset;
            return view;
        case GameState::level_complete:
            view.screen = ScreenKind::level_complete;
            view.summary_lines = flow.summary_lines;
            break;
        case GameState::game_complete:
            view.screen = ScreenKind::game_complete;
            view.summary_lines = {std::string(flow.language_manager.get_text("total_score")) + " " +
                                  std::to_string(flow.total_score) + " / " +
                                  std::to_string(flow.total_trials)};
            break;
        case GameState::playing:
        case GameState::feedback:
            view.screen =
                flow.state == GameState::feedback ? ScreenKind::feedback : ScreenKind::question;
            if (has_level) {
                read_play(flow, info, view);
            }
            // The toast shows in play only, while its countdown runs.
            view.toast = flow.feedback_timer > 0;
            if (view.toast) {
                view.toast_good = flow.chosen_correct;
                view.toast_waits = flow.toast_waits();
                view.toast_text = flow.feedback_text;
                view.toast_color = flow.feedback_color;
            }
            break;
    }
    if (has_level) {
        view.level = info.level;
        view.question_count = info.total_questions;
    }
    return view;
}

}  // namespace byeorisom
