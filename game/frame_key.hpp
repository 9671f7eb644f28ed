// Everything a frame of the browser build shows, in one comparable value: when two frames
// have the same key, the second would draw the same canvas and hand the page the same state,
// so the browser leaves it out.
#pragma once

#include <string>
#include <vector>

#include "constants.hpp"

namespace byeorisom {

class ChoiceGame;

struct FrameKey {
    GameState state = GameState::menu;
    int width = 0;  // the window's size
    int height = 0;
    int focus_index = 0;  // the answer carrying the keyboard's ring
    bool toast = false;
    std::string toast_text;
    Color toast_color;
    int level = 0;  // the level info of the top bar
    int question = 0;
    int total_questions = 0;
    int level_score = 0;
    int total_score = 0;
    int total_trials = 0;
    bool study_phase = false;
    int study_index = 0;
    int study_count = 0;
    int license_scroll_offset = 0;
    int option_count = 0;
    std::vector<std::string> summary_lines;
    // The question and its answers, or the study screen's title and lines.
    std::vector<std::string> texts;

    friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

FrameKey frame_key(const ChoiceGame& game);

}  // namespace byeorisom
