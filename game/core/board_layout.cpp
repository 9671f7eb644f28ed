// Question board and study screen geometry.
#include "board_layout.hpp"

#include <algorithm>

namespace byeorisom {

namespace {
constexpr int BOARD_MAX_WIDTH = 1120;
constexpr int BOARD_MARGIN_X = 80;  // total, both sides
constexpr int BOARD_TOP = 130;
constexpr int BOARD_HEIGHT = 280;
constexpr int PROMPT_INSET = -56;
constexpr int OPTION_GAP = 24;
constexpr int OPTIONS_TOP_GAP = 26;
constexpr int OPTIONS_BOTTOM_MARGIN = 64;
constexpr int BUTTON_MIN_HEIGHT = 88;
constexpr int BUTTON_MAX_HEIGHT = 126;
}  // namespace

BoardLayout layout_board(int screen_width, int screen_height, int columns, int option_count) {
    const int board_width = std::min(BOARD_MAX_WIDTH, screen_width - BOARD_MARGIN_X);
    const int board_x = (screen_width - board_width) / 2;
    BoardLayout layout;
    layout.board_rect = {board_x, BOARD_TOP, board_width, BOARD_HEIGHT};
    layout.prompt_rect = layout.board_rect.inflate(PROMPT_INSET, PROMPT_INSET);

    const int board_bottom = layout.board_rect.bottom();
    const int rows = std::max(1, (option_count + columns - 1) / columns);
    const int button_width = (board_width - OPTION_GAP * (columns - 1)) / columns;
    const int available = screen_height - board_bottom - OPTIONS_BOTTOM_MARGIN;
    // At least 88 high even when the rows then run past the screen's bottom.
    const int button_height =
        std::max(BUTTON_MIN_HEIGHT,
                 std::min(BUTTON_MAX_HEIGHT, (available - OPTION_GAP * (rows - 1)) / rows));
    const int top = board_bottom + OPTIONS_TOP_GAP;
    for (int i = 0; i < option_count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        layout.option_rects.push_back({board_x + column * (button_width + OPTION_GAP),
                                       top + row * (button_height + OPTION_GAP), button_width,
                                       button_height});
    }
    return layout;
}

StudyLayout layout_study_screen(const StudyLayoutInput& in) {
    constexpr int BOTTOM_ROOM = 110;
    constexpr int USED_BASE = 52;
    constexpr int PICTURE_GAP = 14;
    constexpr int TEXT_TOP = 26;
    const int text_line = static_cast<int>(in.font_medium * 1.6);
    const int small_line = static_cast<int>(in.font_small * 1.8);

    StudyLayout layout;
    const Rect& board = in.board_rect;
    layout.study_board = {board.x, board.y, board.width, in.screen_height - board.y - BOTTOM_ROOM};
    int used = USED_BASE;
    if (in.has_title) {
        used += text_line;
    }
    if (in.picture_height >= 0) {
        used += in.picture_height + PICTURE_GAP;
    }
    const int room = layout.study_board.height - used;

    layout.line_size = in.font_medium;
    layout.line_step = text_line + 4;
    if (in.line_count > 0 && layout.line_step * in.line_count > room) {
        layout.line_step = std::max(static_cast<int>(in.font_small * 1.25), room / in.line_count);
        layout.line_size = std::max(in.font_small, static_cast<int>(layout.line_step / 1.5));
    }

    int y = layout.study_board.y + TEXT_TOP;
    layout.title_rect = {layout.study_board.x + 24, y, layout.study_board.width - 48, text_line};
    if (in.has_title) {
        y = layout.title_rect.bottom() + 10;
    }
    if (in.picture_height >= 0) {
        y += in.picture_height + PICTURE_GAP;
    }
    layout.first_line_y = y;
    layout.hint_rect = {layout.study_board.x, layout.study_board.bottom() + 16,
                        layout.study_board.width, small_line};
    return layout;
}

Rect study_line_rect(const StudyLayout& layout, int index) {
    return {layout.study_board.x + 30, layout.first_line_y + index * layout.line_step,
            layout.study_board.width - 60, layout.line_step};
}

}  // namespace byeorisom
