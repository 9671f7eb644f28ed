// The few drawing routines the play screens are built from: a bordered rounded panel, a
// button with a centred label, greedy word wrapping by measured width and a wrapped text
// block centred in a rectangle. Shared by the family of games.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media.hpp"
#include "word_wrap.hpp"

namespace byeorisom {

inline constexpr int PANEL_RADIUS = 20;
inline constexpr int PANEL_BORDER_WIDTH = 2;
inline constexpr int BUTTON_RADIUS = 18;
inline constexpr int BUTTON_BORDER_WIDTH = 3;
inline constexpr int WRAP_LINE_GAP = 8;

enum class TextAlign { center, left };

void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color,
                int radius = PANEL_RADIUS, int border_width = PANEL_BORDER_WIDTH);

void draw_button(SDL_Surface* screen, const Rect& rect, std::string_view label, TTF_Font* font,
                 Color fill_color, Color border_color, Color text_color);

std::vector<std::string> wrap_text(std::string_view text, TTF_Font* font, int max_width);

// Where the first line of a wrapped block starts: centred, but never above the top.
int wrapped_block_top(const Rect& rect, int line_count, int font_line_skip,
                      int line_gap = WRAP_LINE_GAP);

void draw_wrapped_text(SDL_Surface* screen, std::string_view text, TTF_Font* font, Color color,
                       const Rect& rect, int line_gap = WRAP_LINE_GAP,
                       TextAlign align = TextAlign::center);

std::vector<Rect> get_grid_rects(const Rect& area, int count, int columns,
                                 std::optional<int> item_height = std::nullopt, int gap = 16);

}  // namespace byeorisom
