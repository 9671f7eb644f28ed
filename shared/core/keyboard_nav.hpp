// Moving the keyboard focus among option buttons with the arrow keys, judged from the
// buttons' centres alone, and the geometry of the focus ring. Holds no state.
#pragma once

#include <optional>
#include <vector>

#include "rect.hpp"

namespace byeorisom {

enum class ArrowKey { left, right, up, down };

// The index the focus moves to; a bad or absent current index moves from 0. The focus
// stops at the edge of the arrangement and never wraps.
int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current_index, ArrowKey key);

struct FocusRing {
    Rect rect;   // the ring's outer edge
    int radius;  // its corner radius
    int width;   // its line width, drawn inside `rect`
};

inline constexpr int FOCUS_PADDING = 6;
inline constexpr int FOCUS_WIDTH = 4;
inline constexpr int FOCUS_RADIUS = 18;

FocusRing focus_ring_geometry(const Rect& rect, int padding = FOCUS_PADDING,
                              int width = FOCUS_WIDTH, int radius = FOCUS_RADIUS);

}  // namespace byeorisom
