// How the plain-logic tests print rectangles and points in their expected-versus-got
// messages. Shared by the core and web-flavour test programs.
#pragma once

#include <ostream>

#include "rect.hpp"

namespace byeorisom {

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "Rect(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

inline void PrintTo(const Point& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}

}  // namespace byeorisom
