// One frame's data, read once from the flow: what the screens draw, what the page is told
// (the state payload and the typed frame) and what FrameKey compares. Holding copies, it
// cannot change while a frame is drawn, and two equal views draw the same frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "color.hpp"
#include "constants.hpp"
#include "rect.hpp"

namespace byeorisom {

class GameFlow;

// The screen a frame shows, the three modes of play told apart.
enum class ScreenKind {
    menu,
    study,           // the level's medicines to memorise
    question_study,  // a question with its own study panel, no answers yet
    question,        // a question ready to answer
    feedback,        // a question answered, its toast showing
    level_complete,
    game_complete,
    guide,
};

// The page's name of each screen: "menu", "study", "question_study", "question",
// "feedback", "level_complete", "game_complete", "guide".
std::string_view screen_kind_name(ScreenKind screen);

struct TopBarLines {
    std::vector<std::string> left;
    std::string center;
    std::vector<std::string> right;
    friend bool operator==(const TopBarLines&, const TopBarLines&) = default;
};

struct FrameView {
    GameState state = GameState::menu;
    ScreenKind screen = ScreenKind::menu;

    // The level on screen (1-based) from its study screen to its summary; 0 elsewhere.
    int level = 0;
    int level_count = 0;
    // The question on screen (1-based) on the question screens; 0 elsewhere.
    int question = 0;
    // The level's number of questions wherever `level` is set.
    int question_count = 0;

    // The top bar of the play screens; empty elsewhere.
    TopBarLines top_bar;

    // The study screen: its title, picture and lines.
    std::string study_title;
    std::string study_image;
    std::vector<std::string> study_lines;

    // The question screens: the question, its picture, its study panel and its answers.
    std::string prompt;
    std::string prompt_image;
    std::string study_text;
    std::vector<std::string> options;
    std::vector<std::string> option_images;
    Rect board_rect;
    Rect prompt_rect;
    std::vector<Rect> option_rects;
    // The answer carrying the keyboard's ring, within the answers; 0 without answers.
    int focus_index = 0;
    // In feedback, the answer just judged and the right one; -1 elsewhere.
    int chosen_option = -1;
    int correct_option = -1;
    // A key has been pressed in this run: the keyboard's ring is worth showing. The browser
    // draws it only then (a touch player reads a ring nobody moved as a hint); the desktop
    // always does.
    bool keys_seen = false;

    // The answer toast, shown in play while its countdown runs.
    bool toast = false;
    bool toast_good = false;   // it reports a right answer
    bool toast_waits = false;  // 천천히 보기: it stays until the player moves on
    std::string toast_text;
    Color toast_color;

    // The lines of the level's or the game's summary.
    std::vector<std::string> summary_lines;
    int license_scroll_offset = 0;

    friend bool operator==(const FrameView&, const FrameView&) = default;
};

FrameView frame_view(const GameFlow& flow);

}  // namespace byeorisom
