// The focus ring: an outline only, a band outside the focused button with a gap between.
#include "keyboard_nav_draw.hpp"

namespace byeorisom {

void draw_rect_focus(SDL_Surface* screen, const Rect& rect, Color color, int padding, int width,
                     int radius) {
    const FocusRing ring = focus_ring_geometry(rect, padding, width, radius);
    outline_rounded_rect(screen, color, ring.rect, ring.width, ring.radius);
}

}  // namespace byeorisom
