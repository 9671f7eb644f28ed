// Arrow-key focus moves among rectangles and the focus ring's geometry.
#include "keyboard_nav.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace byeorisom {

int move_rect_focus(const std::vector<Rect>& rects, std::optional<int> current_index,
                    ArrowKey key) {
    const int count = static_cast<int>(rects.size());
    // With no rectangles the result is still 0, which is not a valid index, so the caller must
    // check for an empty list before using it.
    if (count == 0) {
        return 0;
    }
    // A missing or out-of-range focus counts as the first rectangle, and the key then moves on
    // from there.
    int current = current_index.value_or(0);
    if (current < 0 || current >= count) {
        current = 0;
    }
    const int cx = rects[current].centerx();
    const int cy = rects[current].centery();
    const bool horizontal = key == ArrowKey::left || key == ArrowKey::right;

    using Score = std::tuple<int, int, double, int>;
    // Tuples compare from left to right: distance along the key's direction, then across it, then
    // the straight line, then the index. For the right key, a centre 10 along and 50 across beats
    // one 20 along and 0 across.
    std::optional<Score> best;
    for (int i = 0; i < count; ++i) {
        if (i == current) {
            continue;
        }
        const int dx = rects[i].centerx() - cx;
        const int dy = rects[i].centery() - cy;
        int along = 0;
        switch (key) {
            case ArrowKey::left:
                along = -dx;
                break;
            case ArrowKey::right:
                along = dx;
                break;
            case ArrowKey::up:
                along = -dy;
                break;
            case ArrowKey::down:
                along = dy;
                break;
        }
        // Centres level with the current one or behind it are no candidates.
        if (along <= 0) {
            continue;
        }
        const int across = horizontal ? std::abs(dy) : std::abs(dx);
        const Score score{along, across, std::hypot(double(dx), double(dy)), i};
        if (!best || score < *best) {
            best = score;
        }
    }
    if (best) {
        return std::get<3>(*best);
    }

    // Edge rule: among the rectangles on the extreme line in the key's direction, the one
    // nearest across the axis, the earliest on a tie.
    auto along_of = [key](const Rect& r) {
        return key == ArrowKey::left || key == ArrowKey::right ? r.centerx() : r.centery();
    };
    int extreme = along_of(rects[0]);
    for (const Rect& r : rects) {
        extreme = (key == ArrowKey::left || key == ArrowKey::up) ? std::min(extreme, along_of(r))
                                                                 : std::max(extreme, along_of(r));
    }
    // Reaching this point means no centre lies further in the key's direction, so the current
    // rectangle is itself on the extreme line with 0 across. Focus therefore stays, unless an
    // earlier rectangle has the same centre.
    int result = current;
    int best_across = -1;
    for (int i = 0; i < count; ++i) {
        if (along_of(rects[i]) != extreme) {
            continue;
        }
        const int across =
            horizontal ? std::abs(rects[i].centery() - cy) : std::abs(rects[i].centerx() - cx);
        if (best_across < 0 || across < best_across) {
            best_across = across;
            result = i;
        }
    }
    return result;
}

FocusRing focus_ring_geometry(const Rect& rect, int padding, int width, int radius) {
    const Rect ring = rect.inflate(2 * padding, 2 * padding);
    // The radius is capped by the ring's half sides but never falls below 8: radius 16 with halves
    // 20 and 10 gives 10, and with a half of 6 it gives 8.
    const int corner =
        std::max(8, std::min({radius, half_down(ring.width), half_down(ring.height)}));
    return {ring, corner, width};
}

}  // namespace byeorisom
