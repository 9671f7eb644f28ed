// The menu, top bar, toast, completion overlays and guide, at their fixed positions.
#include "ui.hpp"

#include "platform_utils.hpp"
#include "senior_helpers.hpp"

namespace byeorisom {

namespace {
constexpr int HEADER_RADIUS = 18;
constexpr int HEADER_BORDER = 2;
constexpr int TOAST_RADIUS = 14;
constexpr int TOAST_BORDER = 3;
constexpr int LEVEL_OVERLAY_ALPHA = 215;
constexpr int GAME_OVERLAY_ALPHA = 225;
constexpr int SUMMARY_LINE_STEP = 42;
constexpr int TOP_BAR_LINE_STEP = 30;
constexpr int GUIDE_LINE_STEP = 24;  // fixed, not the small font's own spacing
constexpr Color OVERLAY_WHITE{255, 255, 255};

std::vector<std::string_view> split_guide_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
}  // namespace

UIRenderer::UIRenderer(SDL_Surface* screen_surface, const LanguageManager& language_manager)
    : screen(screen_surface),
      lang(language_manager),
      font_large(load_ui_font(FONT_SIZE_LARGE())),
      font_medium(load_ui_font(FONT_SIZE_MEDIUM())),
      font_small(load_ui_font(FONT_SIZE_SMALL())) {}

void UIRenderer::draw_text_centered(TTF_Font* font, std::string_view text, Color color,
                                    Point center) {
    if (SurfacePtr picture = render_text(font, text, color)) {
        blit(screen, picture.get(),
             anchored_rect(picture->w, picture->h, Anchor::center, center).topleft());
    }
}

void UIRenderer::draw_menu() {
    if (sink_) {
        sink_->menu();
        return;
    }
    const int w = SCREEN_WIDTH();
    const int h = SCREEN_HEIGHT();
    draw_text_centered(font_large.get(), lang.get_title(), COLORS.BLACK, {w / 2, 120});
    draw_text_centered(font_medium.get(), lang.get_subtitle(), COLORS.DARK_GRAY, {w / 2, 190});
    draw_text_centered(font_medium.get(), lang.get_text("press_space"), COLORS.BLACK,
                       {w / 2, h - 170});
    draw_text_centered(font_small.get(), lang.get_text("controls"), COLORS.DARK_GRAY,
                       {w / 2, h - 120});
    draw_text_centered(font_small.get(), lang.get_text("press_i"), COLORS.DARK_GRAY,
                       {w / 2, h - 85});
}

void UIRenderer::draw_top_bar(const std::vector<std::string>& left_lines,
                              const std::string& center_line,
                              const std::vector<std::string>& right_lines) {
    if (sink_) {
        sink_->top_bar(left_lines, center_line, right_lines);
        return;
    }
    const int w = SCREEN_WIDTH();
    const Rect header{TOP_BAR_MARGIN, TOP_BAR_TOP, w - 2 * TOP_BAR_MARGIN, TOP_BAR_HEIGHT};
    fill_rounded_rect(screen, COLORS.WHITE, header, HEADER_RADIUS);
    outline_rounded_rect(screen, COLORS.PANEL_BORDER, header, HEADER_BORDER, HEADER_RADIUS);
    int y = 30;
    for (const std::string& line : left_lines) {
        if (SurfacePtr picture = render_text(font_small.get(), line, COLORS.BLACK)) {
            blit(screen, picture.get(), {40, y});
        }
        y += TOP_BAR_LINE_STEP;
    }
    if (!center_line.empty()) {
        draw_text_centered(font_medium.get(), center_line, COLORS.HEADER, {w / 2, 54});
    }
    y = 30;
    for (const std::string& line : right_lines) {
        if (SurfacePtr picture = render_text(font_small.get(), line, COLORS.BLACK)) {
            blit(screen, picture.get(),
                 anchored_rect(picture->w, picture->h, Anchor::topright, {w - 40, y}).topleft());
        }
        y += TOP_BAR_LINE_STEP;
    }
}

void UIRenderer::draw_feedback(const std::string& text, Color color) {
    if (sink_) {
        sink_->feedback(text, color);
        return;
    }
    SurfacePtr picture = render_text(font_medium.get(), text, color);
    const int text_w = picture ? picture->w : 0;
    const int text_h = picture ? picture->h : font_height(font_medium.get());
    const Rect text_rect =
        anchored_rect(text_w, text_h, Anchor::center, {SCREEN_WIDTH() / 2, SCREEN_HEIGHT() - 52});
    const Rect background = text_rect.inflate(36, 20);
    fill_rounded_rect(screen, COLORS.WHITE, background, TOAST_RADIUS);
    outline_rounded_rect(screen, color, background, TOAST_BORDER, TOAST_RADIUS);
    blit(screen, picture.get(), text_rect.topleft());
}

void UIRenderer::draw_level_complete(const std::vector<std::string>& summary_lines,
                                     bool is_last_level) {
    if (sink_) {
        sink_->level_complete(summary_lines, is_last_level);
        return;
    }
    const int w = SCREEN_WIDTH();
    const int h = SCREEN_HEIGHT();
    draw_overlay(screen, OVERLAY_WHITE, LEVEL_OVERLAY_ALPHA, w, h);
    draw_text_centered(font_large.get(), lang.get_text("complete"), COLORS.SUCCESS,
                       {w / 2, h / 2 - 80});
    int y = h / 2 - 20;
    for (const std::string& line : summary_lines) {
        draw_text_centered(font_medium.get(), line, COLORS.BLACK, {w / 2, y});
        y += SUMMARY_LINE_STEP;
    }
    draw_text_centered(font_small.get(),
                       lang.get_text(is_last_level ? "press_space" : "next_level"),
                       COLORS.DARK_GRAY, {w / 2, h / 2 + 110});
}

void UIRenderer::draw_game_complete(const std::vector<std::string>& summary_lines) {
    if (sink_) {
        sink_->game_complete(summary_lines);
        return;
    }
    const int w = SCREEN_WIDTH();
    const int h = SCREEN_HEIGHT();
    draw_overlay(screen, OVERLAY_WHITE, GAME_OVERLAY_ALPHA, w, h);
    draw_text_centered(font_large.get(), lang.get_text("all_complete"), COLORS.SUCCESS,
                       {w / 2, h / 2 - 70});
    int y = h / 2 - 10;
    for (const std::string& line : summary_lines) {
        draw_text_centered(font_medium.get(), line, COLORS.BLACK, {w / 2, y});
        y += SUMMARY_LINE_STEP;
    }
    draw_text_centered(font_small.get(), lang.get_text("menu"), COLORS.DARK_GRAY,
                       {w / 2, h / 2 + 115});
}

void UIRenderer::draw_license(int scroll_offset) {
    if (sink_) {
        sink_->license(scroll_offset);
        return;
    }
    const int w = SCREEN_WIDTH();
    const int h = SCREEN_HEIGHT();
    draw_text_centered(font_large.get(), lang.get_text("license_title"), COLORS.BLACK, {w / 2, 54});
    long long y = 110 - static_cast<long long>(scroll_offset) * GUIDE_LINE_STEP;
    for (std::string_view line : split_guide_lines(lang.get_license_text())) {
        // Only a line's top decides whether it shows; an empty line keeps its height.
        if (y >= 80 && y <= h - 60) {
            if (SurfacePtr picture =
                    render_text(font_small.get(), line.empty() ? " " : line, COLORS.BLACK)) {
                blit(screen, picture.get(), {42, static_cast<int>(y)});
            }
        }
        y += GUIDE_LINE_STEP;
    }
    draw_text_centered(font_small.get(), lang.get_text("press_esc"), COLORS.DARK_GRAY,
                       {w / 2, h - 26});
}

}  // namespace byeorisom
