// What each state draws, read from the frame's view only: the level's study screen and the
// question screen on the board and option rectangles; the renderer draws the rest. In the browser
// build the texts of these two screens become positioned blocks that the page shows over the
// canvas.
#include "choice_engine.hpp"
#include "keyboard_nav_draw.hpp"
#include "platform_utils.hpp"
#include "senior_helpers.hpp"

namespace byeorisom {

namespace {
constexpr int BOARD_RADIUS = 24;
constexpr int STUDY_PANEL_RADIUS = 18;
constexpr int STUDY_PANEL_BORDER = 2;
constexpr int PICTURE_OPTION_BORDER = 3;
constexpr int PICTURE_OPTION_INSET = 16;
constexpr int QUESTION_PICTURE_LIMIT = 300;
constexpr int STUDY_PICTURE_LIMIT = 260;
constexpr int HINT_WEIGHT = 700;

std::vector<std::pair<std::string, StyleValue>> text_style(int font_size, int weight, int padding_x,
                                                           int padding_y, double line_height) {
    return {{"fontSize", font_size}, {"fontWeight", weight},  {"color", _css_color(COLORS.BLACK)},
            {"paddingX", padding_x}, {"paddingY", padding_y}, {"lineHeight", line_height}};
}
}  // namespace

void ChoiceGame::_draw_state(const FrameView& view) {
    switch (view.state) {
        case GameState::menu:
            ui_renderer.draw_menu();
            break;
        case GameState::playing:
        case GameState::feedback:
            _draw_gameplay(view);
            if (view.toast) {
                ui_renderer.draw_feedback(view.toast_text, view.toast_color);
            }
            break;
        case GameState::level_complete:
            // The last level ends in the final summary instead, so never the last here.
            ui_renderer.draw_level_complete(view.summary_lines, false);
            break;
        case GameState::game_complete:
            ui_renderer.draw_game_complete(view.summary_lines);
            break;
        case GameState::license:
            ui_renderer.draw_license(view.license_scroll_offset);
            break;
    }
}

void ChoiceGame::_draw_gameplay(const FrameView& view) {
    if (view.screen == ScreenKind::study) {
        _draw_study_screen(view);
        return;
    }
    // The answer's time is counted from the first frame that shows the question to answer.
    if (view.screen == ScreenKind::question) {
        _note_question_shown();
    }
    ui_renderer.draw_top_bar(view.top_bar.left, view.top_bar.center, view.top_bar.right);

    const Rect& board = view.board_rect;
    draw_panel(screen_, board, COLORS.WHITE, COLORS.PANEL_BORDER, BOARD_RADIUS);

    TTF_Font* font_medium = ui_renderer.font_medium.get();
    TTF_Font* font_small = ui_renderer.font_small.get();
    if (!view.prompt_image.empty()) {
        SDL_Surface* picture =
            load_icon(view.prompt_image, std::min(QUESTION_PICTURE_LIMIT, board.height - 24));
        if (picture != nullptr) {
            blit(screen_, picture,
                 anchored_rect(picture->w, picture->h, Anchor::center, board.center()).topleft());
        } else if constexpr (!IS_WEB_PLATFORM) {
            draw_wrapped_text(screen_, view.prompt, font_medium, COLORS.BLACK, view.prompt_rect);
        }
    } else {
        _draw_center_text(view.prompt_rect, view.prompt, font_medium, FONT_SIZE_MEDIUM());
    }

    if (view.screen == ScreenKind::question_study) {
        const Rect study{board.x, board.bottom() + 26, board.width,
                         static_cast<int>(FONT_SIZE_MEDIUM() * 2.2)};
        draw_panel(screen_, study, COLORS.SOFT_BLUE, COLORS.PANEL_BORDER, STUDY_PANEL_RADIUS,
                   STUDY_PANEL_BORDER);
        _draw_center_text(study, view.study_text, font_medium, FONT_SIZE_MEDIUM());
        const Rect hint{board.x, study.bottom() + 18, board.width,
                        static_cast<int>(FONT_SIZE_SMALL() * 1.8)};
        _draw_center_text(hint, language_manager.get_text("study_continue"), font_small,
                          FONT_SIZE_SMALL(), HINT_WEIGHT);
        return;
    }

    const std::vector<std::string>& options = view.options;
    const std::vector<std::string>& option_images = view.option_images;
    for (std::size_t i = 0; i < view.option_rects.size(); ++i) {
        const Rect& rect = view.option_rects[i];
        if (!option_images.empty()) {
            draw_panel(screen_, rect, COLORS.WHITE, COLORS.PANEL_BORDER, BUTTON_RADIUS,
                       PICTURE_OPTION_BORDER);
            if (i < option_images.size()) {
                const int limit = std::min(rect.width, rect.height) - PICTURE_OPTION_INSET;
                if (SDL_Surface* picture = load_icon(option_images[i], limit)) {
                    blit(screen_, picture,
                         anchored_rect(picture->w, picture->h, Anchor::center, rect.center())
                             .topleft());
                }
            }
            continue;
        }
        const std::string& label = i < options.size() ? options[i] : std::string();
        draw_button(screen_, rect, IS_WEB_PLATFORM ? std::string_view() : std::string_view(label),
                    font_medium, COLORS.WHITE, COLORS.PANEL_BORDER, COLORS.BLACK);
        _add_web_content_block(rect, label, text_style(FONT_SIZE_MEDIUM(), 800, 14, 8, 1.15));
    }
    // In the browser the ring waits for a key: on a touch screen a ring nobody moved reads
    // as a hint.
    if (!view.option_rects.empty() && (!IS_WEB_PLATFORM || view.keys_seen)) {
        draw_rect_focus(screen_, view.option_rects[static_cast<std::size_t>(view.focus_index)],
                        COLORS.ACCENT);
    }
}

void ChoiceGame::_draw_study_screen(const FrameView& view) {
    ui_renderer.draw_top_bar(view.top_bar.left, view.top_bar.center, view.top_bar.right);

    SDL_Surface* picture =
        view.study_image.empty() ? nullptr : load_icon(view.study_image, STUDY_PICTURE_LIMIT);
    StudyLayoutInput input;
    input.board_rect = view.board_rect;
    input.screen_height = SCREEN_HEIGHT();
    input.font_medium = FONT_SIZE_MEDIUM();
    input.font_small = FONT_SIZE_SMALL();
    input.has_title = !view.study_title.empty();
    input.picture_height = picture ? picture->h : -1;
    input.line_count = static_cast<int>(view.study_lines.size());
    const StudyLayout layout = layout_study_screen(input);

    draw_panel(screen_, layout.study_board, COLORS.WHITE, COLORS.PANEL_BORDER, BOARD_RADIUS);
    // The fitted size changes with the number of lines, so its font is opened per frame.
    FontPtr line_font = load_ui_font(layout.line_size);

    if (input.has_title) {
        _draw_center_text(layout.title_rect, view.study_title, ui_renderer.font_medium.get(),
                          FONT_SIZE_MEDIUM());
    }
    if (picture != nullptr) {
        const int picture_top =
            input.has_title ? layout.title_rect.bottom() + 10 : layout.study_board.y + 26;
        blit(screen_, picture,
             anchored_rect(picture->w, picture->h, Anchor::midtop,
                           {layout.study_board.centerx(), picture_top})
                 .topleft());
    }
    for (std::size_t i = 0; i < view.study_lines.size(); ++i) {
        _draw_center_text(study_line_rect(layout, static_cast<int>(i)), view.study_lines[i],
                          line_font.get(), layout.line_size);
    }
    _draw_center_text(layout.hint_rect, language_manager.get_text("study_continue"),
                      ui_renderer.font_small.get(), FONT_SIZE_SMALL(), HINT_WEIGHT);
}

void ChoiceGame::_draw_center_text(const Rect& rect, std::string_view text, TTF_Font* font,
                                   int font_size, int weight) {
    if constexpr (IS_WEB_PLATFORM) {
        _add_web_content_block(rect, text, text_style(font_size, weight, 16, 10, 1.25));
    } else {
        draw_wrapped_text(screen_, text, font, COLORS.BLACK, rect);
    }
}

void ChoiceGame::_add_web_content_block(const Rect& rect, std::string_view text,
                                        std::vector<std::pair<std::string, StyleValue>> style) {
    if (!IS_WEB_PLATFORM || text.empty()) {
        return;
    }
    web_content_blocks_.push_back(
        {rect.x, rect.y, rect.width, rect.height, std::string(text), std::move(style)});
}

}  // namespace byeorisom
