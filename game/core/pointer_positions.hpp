// Turning a mouse press or a finger touch into a window-surface position. In the browser
// the canvas may be scaled and placed anywhere on the page, so the page's published
// canvas metrics map the pointer back onto the surface.
#pragma once

#include <optional>
#include <utility>

#include "host_page.hpp"
#include "rect.hpp"

namespace byeorisom {

// What a pointer event carries, as far as its position goes.
struct PointerEvent {
    std::optional<Point> window_pos;                      // mouse presses, in surface pixels
    std::optional<std::pair<double, double>> normalized;  // fingers: 0 to 1 spans the window
};

double _clamp(double value, double minimum, double maximum);

// The page's canvas metrics, or nothing (always nothing outside the browser build).
std::optional<CanvasMetrics> _get_web_canvas_metrics(HostPage* host);

std::optional<Point> _map_web_client_to_screen(HostPage* host, int surface_width,
                                               int surface_height, double client_x,
                                               double client_y);

std::optional<Point> get_touch_pos(const PointerEvent& event, int surface_width, int surface_height,
                                   HostPage* host);

}  // namespace byeorisom
