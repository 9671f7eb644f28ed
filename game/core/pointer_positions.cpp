// Pointer positions for mouse, touch and the browser's scaled canvas.
#include "pointer_positions.hpp"

#include <algorithm>
#include <cmath>

#include "constants.hpp"

namespace byeorisom {

namespace {
// A real position truncated toward zero; values beyond int's range (never produced by a
// clamped fraction times a surface size) are held at its ends.
int truncate_to_int(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

bool usable(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}
}  // namespace

double _clamp(double value, double minimum, double maximum) {
    return std::max(minimum, std::min(maximum, value));
}

std::optional<CanvasMetrics> _get_web_canvas_metrics(HostPage* host) {
    if constexpr (!IS_WEB_PLATFORM) {
        return std::nullopt;
    }
    if (host == nullptr) {
        return std::nullopt;
    }
    return host->canvas_metrics();
}

std::optional<Point> _map_web_client_to_screen(HostPage* host, int surface_width,
                                               int surface_height, double client_x,
                                               double client_y) {
    const auto metrics = _get_web_canvas_metrics(host);
    if (!metrics) {
        return std::nullopt;
    }
    if (!usable(metrics->left) || !usable(metrics->top) || !usable(metrics->width) ||
        !usable(metrics->height) || *metrics->width == 0 || *metrics->height == 0) {
        return std::nullopt;
    }
    const double rel_x = _clamp((client_x - *metrics->left) / *metrics->width, 0.0, 1.0);
    const double rel_y = _clamp((client_y - *metrics->top) / *metrics->height, 0.0, 1.0);
    return Point{truncate_to_int(rel_x * surface_width), truncate_to_int(rel_y * surface_height)};
}

std::optional<Point> get_touch_pos(const PointerEvent& event, int surface_width, int surface_height,
                                   HostPage* host) {
    if (event.window_pos) {
        return event.window_pos;
    }
    if constexpr (IS_WEB_PLATFORM) {
        if (const auto metrics = _get_web_canvas_metrics(host)) {
            if (usable(metrics->clientX) && usable(metrics->clientY)) {
                if (auto pos = _map_web_client_to_screen(host, surface_width, surface_height,
                                                         *metrics->clientX, *metrics->clientY)) {
                    return pos;
                }
            }
            if (event.normalized && usable(metrics->viewportWidth) &&
                usable(metrics->viewportHeight) && *metrics->viewportWidth != 0 &&
                *metrics->viewportHeight != 0) {
                const auto [nx, ny] = *event.normalized;
                if (auto pos = _map_web_client_to_screen(host, surface_width, surface_height,
                                                         nx * *metrics->viewportWidth,
                                                         ny * *metrics->viewportHeight)) {
                    return pos;
                }
            }
        }
    }
    if (event.normalized) {
        const auto [nx, ny] = *event.normalized;
        return Point{truncate_to_int(_clamp(nx, 0.0, 1.0) * surface_width),
                     truncate_to_int(_clamp(ny, 0.0, 1.0) * surface_height)};
    }
    return std::nullopt;
}

}  // namespace byeorisom
