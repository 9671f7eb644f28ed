// The one rectangle type: integer pixels of the window surface, x to the right and y
// downwards. Halves are rounded down; inflating truncates toward zero. A plain value.
#pragma once

#include <string_view>

namespace byeorisom {

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

// Rounds a half down (toward minus infinity), as the layout expects for odd sizes.
constexpr int half_down(int value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

enum class Anchor { center, midtop, topright, topleft };

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
    constexpr int centerx() const { return x + half_down(width); }
    constexpr int centery() const { return y + half_down(height); }
    constexpr Point center() const { return {centerx(), centery()}; }
    constexpr Point midtop() const { return {centerx(), y}; }
    constexpr Point topright() const { return {right(), y}; }
    constexpr Point topleft() const { return {x, y}; }

    // Grown by dx and dy in total around the same centre; the shift truncates toward zero.
    constexpr Rect inflate(int dx, int dy) const {
        return {x - dx / 2, y - dy / 2, width + dx, height + dy};
    }

    // Left and top edges inside, right and bottom edges outside.
    constexpr bool contains_point(int px, int py) const {
        return x <= px && px < right() && y <= py && py < bottom();
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle of a width x height picture placed so that `anchor` falls on `point`.
constexpr Rect anchored_rect(int width, int height, Anchor anchor, Point point) {
    switch (anchor) {
        case Anchor::center:
            return {point.x - half_down(width), point.y - half_down(height), width, height};
        case Anchor::midtop:
            return {point.x - half_down(width), point.y, width, height};
        case Anchor::topright:
            return {point.x - width, point.y, width, height};
        case Anchor::topleft:
            return {point.x, point.y, width, height};
    }
    return {point.x, point.y, width, height};
}

}  // namespace byeorisom
