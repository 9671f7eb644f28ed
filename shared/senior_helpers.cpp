// Panels, buttons and wrapped text for large, clear screens.
#include "senior_helpers.hpp"

#include <algorithm>

namespace byeorisom {

namespace {

// The length of the UTF-8 sequence at `i` if it is a white-space character, else 0.
std::size_t white_space_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned lead = byte(i);
    if ((lead >= 0x09 && lead <= 0x0D) || (lead >= 0x1C && lead <= 0x20)) {
        return 1;
    }
    if (lead == 0xC2 && (byte(i + 1) == 0x85 || byte(i + 1) == 0xA0)) {
        return 2;  // U+0085, U+00A0
    }
    if (lead == 0xE1 && byte(i + 1) == 0x9A && byte(i + 2) == 0x80) {
        return 3;  // U+1680
    }
    if (lead == 0xE2 && byte(i + 1) == 0x80) {
        const unsigned third = byte(i + 2);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) {
            return 3;  // U+2000..200A, U+2028, U+2029, U+202F
        }
    }
    if (lead == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) == 0x9F) {
        return 3;  // U+205F
    }
    if (lead == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) {
        return 3;  // U+3000 ideographic space
    }
    return 0;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    std::size_t start = std::string_view::npos;
    while (i < text.size()) {
        const std::size_t space = white_space_length(text, i);
        if (space > 0) {
            if (start != std::string_view::npos) {
                words.push_back(text.substr(start, i - start));
                start = std::string_view::npos;
            }
            i += space;
        } else {
            if (start == std::string_view::npos) {
                start = i;
            }
            ++i;
        }
    }
    if (start != std::string_view::npos) {
        words.push_back(text.substr(start));
    }
    return words;
}

}  // namespace

void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color,
                int radius, int border_width) {
    fill_rounded_rect(screen, fill_color, rect, radius);
    outline_rounded_rect(screen, border_color, rect, border_width, radius);
}

void draw_button(SDL_Surface* screen, const Rect& rect, std::string_view label, TTF_Font* font,
                 Color fill_color, Color border_color, Color text_color) {
    draw_panel(screen, rect, fill_color, border_color, BUTTON_RADIUS, BUTTON_BORDER_WIDTH);
    if (SurfacePtr text = render_text(font, label, text_color)) {
        blit(screen, text.get(), anchored_rect(text->w, text->h, Anchor::center, rect.center()).topleft());
    }
}

std::vector<std::string> wrap_words(std::string_view text,
                                    const std::function<int(std::string_view)>& measure,
                                    int max_width) {
    const std::vector<std::string_view> words = split_words(text);
    if (words.empty()) {
        return {""};
    }
    std::vector<std::string> lines;
    std::string current(words.front());
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = current + " " + std::string(words[i]);
        if (measure(candidate) <= max_width) {
            current = std::move(candidate);
        } else {
            lines.push_back(std::move(current));
            current = std::string(words[i]);
        }
    }
    lines.push_back(std::move(current));
    return lines;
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
