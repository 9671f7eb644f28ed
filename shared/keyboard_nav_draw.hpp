// Drawing the keyboard focus ring on the window surface.
#pragma once

#include "keyboard_nav.hpp"
#include "media.hpp"

namespace byeorisom {

void draw_rect_focus(SDL_Surface* screen, const Rect& rect, Color color,
                     int padding = FOCUS_PADDING, int width = FOCUS_WIDTH,
                     int radius = FOCUS_RADIUS);

}  // namespace byeorisom
