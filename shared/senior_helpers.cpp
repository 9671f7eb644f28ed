// Panels, buttons and wrapped text for large, clear screens.
#include "senior_helpers.hpp"

#include <algorithm>

namespace byeorisom {

void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color,
                int radius, int border_width) {
    fill_rounded_rect(screen, fill_color, rect, radius);
    outline_rounded_rect(screen, border_color, rect, border_width, radius);
}

void draw_button(SDL_Surface* screen, const Rect& rect, std::string_view label, TTF_Font* font,
                 Color fill_color, Color border_color, Color text_color) {
    draw_panel(screen, rect, fill_color, border_color, BUTTON_RADIUS, BUTTON_BORDER_WIDTH);
    if (SurfacePtr text = render_text(font, label, text_color)) {
        blit(screen, text.get(),
             anchored_rect(text->w, text->h, Anchor::center, rect.center()).topleft());
    }
}

std::vector<std::string> wrap_text(std::string_view text, TTF_Font* font, int max_width) {
    return wrap_words(
        text, [font](std::string_view line) { return text_width(font, line); }, max_width);
}

int wrapped_block_top(const Rect& rect, int line_count, int font_line_skip, int line_gap) {
    const int line_height = font_line_skip + line_gap;
    const int total_height = line_count * line_height - line_gap;
    return rect.y + std::max(0, half_down(rect.height - total_height));
}

void draw_wrapped_text(SDL_Surface* screen, std::string_view text, TTF_Font* font, Color color,
                       const Rect& rect, int line_gap, TextAlign align) {
    const std::vector<std::string> lines = wrap_text(text, font, rect.width);
    const int line_height = line_skip(font) + line_gap;
    int y = wrapped_block_top(rect, static_cast<int>(lines.size()), line_skip(font), line_gap);
    for (const std::string& line : lines) {
        if (SurfacePtr picture = render_text(font, line, color)) {
            const Rect placed =
                align == TextAlign::left
                    ? anchored_rect(picture->w, picture->h, Anchor::topleft, {rect.x, y})
                    : anchored_rect(picture->w, picture->h, Anchor::center,
                                    {rect.centerx(), y + half_down(picture->h)});
            blit(screen, picture.get(), placed.topleft());
        }
        y += line_height;
    }
}

std::vector<Rect> get_grid_rects(const Rect& area, int count, int columns,
                                 std::optional<int> item_height, int gap) {
    columns = std::max(1, columns);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int width = (area.width - gap * (columns - 1)) / columns;
    const int height = item_height.value_or((area.height - gap * (rows - 1)) / rows);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        rects.push_back(
            {area.x + column * (width + gap), area.y + row * (height + gap), width, height});
    }
    return rects;
}

}  // namespace byeorisom
