// Where the question board, its prompt area, the option buttons and the study screen's
// lines go, from the screen size fixed at start-up alone. Plain integer geometry.
#pragma once

#include <vector>

#include "rect.hpp"

namespace byeorisom {

struct BoardLayout {
    Rect board_rect;                 // the white board that holds the question
    Rect prompt_rect;                // the question text's area inside the board
    std::vector<Rect> option_rects;  // one per option, in option order
};

BoardLayout layout_board(int screen_width, int screen_height, int columns, int option_count);

// The level study screen: its board, title, line step and letter size after fitting the
// lines into the room left, and the hint under the board.
struct StudyLayout {
    Rect study_board;
    Rect title_rect;       // used only when the screen has a title
    int first_line_y = 0;  // top of the first line
    int line_step = 0;
    int line_size = 0;  // letter size of the lines
    Rect hint_rect;
};

struct StudyLayoutInput {
    Rect board_rect;  // the question board of the current layout
    int screen_height = 0;
    int font_medium = 0;
    int font_small = 0;
    bool has_title = false;
    int picture_height = -1;  // -1 when no picture loaded
    int line_count = 0;
};

StudyLayout layout_study_screen(const StudyLayoutInput& input);

// A line of the study screen, `index` from 0.
Rect study_line_rect(const StudyLayout& layout, int index);

}  // namespace byeorisom
