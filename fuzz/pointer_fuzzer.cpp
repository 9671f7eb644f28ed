// Fuzzes the browser build's pointer mapping with whatever the page may publish: canvas
// metrics whose fields are absent, NaN, infinite, huge, negative or zero, and any finger
// position. A press either has no position or lands on the surface, edges included, and no
// value trips the undefined-behaviour checks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "fuzz_check.hpp"
#include "pointer_positions.hpp"

namespace {

// A page that publishes the metrics it was given and nothing else.
class MetricsPage : public byeorisom::HostPage {
  public:
    std::optional<byeorisom::CanvasMetrics> metrics;

    std::optional<byeorisom::CanvasMetrics> canvas_metrics() override { return metrics; }
    bool has_bridge() override { return false; }
    bool focus_canvas() override { return false; }
    std::optional<std::string> consume_action() override { return std::nullopt; }
    bool set_state(const std::string&, const std::string&) override { return false; }
};

// A real number as a page might publish it: one of the awkward values, a finite one, or
// any bit pattern at all (NaNs with payloads, subnormals).
double awkward_double(FuzzedDataProvider& data) {
    constexpr double AWKWARD[] = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  2147483648.0,
                                  -2147483649.0,
                                  1e308,
                                  -1e308};
    switch (data.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return AWKWARD[data.ConsumeIntegralInRange<std::size_t>(0, std::size(AWKWARD) - 1)];
        case 1:
            return data.ConsumeFloatingPoint<double>();
        default: {
            const std::uint64_t bits = data.ConsumeIntegral<std::uint64_t>();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
    }
}

std::optional<double> maybe_field(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) {
        return std::nullopt;
    }
    return awkward_double(data);
}

void check_on_surface(const std::optional<byeorisom::Point>& pos, int width, int height) {
    if (pos) {
        FUZZ_CHECK(pos->x >= 0 && pos->x <= width && pos->y >= 0 && pos->y <= height,
                   "a press lands on the surface or nowhere");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const int width = data.ConsumeIntegralInRange(0, 1 << 16);
    const int height = data.ConsumeIntegralInRange(0, 1 << 16);

    MetricsPage page;
    if (data.ConsumeBool()) {
        byeorisom::CanvasMetrics m;
        for (std::optional<double>* field : {&m.left, &m.top, &m.width, &m.height, &m.clientX,
                                             &m.clientY, &m.viewportWidth, &m.viewportHeight}) {
            *field = maybe_field(data);
        }
        page.metrics = m;
    }
    byeorisom::HostPage* host = data.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : &page;

    byeorisom::PointerEvent event;
    if (data.ConsumeBool()) {
        event.normalized = std::pair{awkward_double(data), awkward_double(data)};
    }
    const bool mouse = data.ConsumeIntegralInRange(0, 3) == 0;
    if (mouse) {
        event.window_pos =
            byeorisom::Point{data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>()};
    }

    const auto pos = byeorisom::get_touch_pos(event, width, height, host);
    if (mouse) {
        // Mouse presses are never mapped.
        FUZZ_CHECK(pos && pos->x == event.window_pos->x && pos->y == event.window_pos->y,
                   "a mouse press keeps its own position");
    } else {
        check_on_surface(pos, width, height);
        if (event.normalized) {
            FUZZ_CHECK(pos.has_value(), "a finger press always has a position");
        }
    }

    const double client_x = awkward_double(data);
    const double client_y = awkward_double(data);
    check_on_surface(byeorisom::_map_web_client_to_screen(host, width, height, client_x, client_y),
                     width, height);
    return 0;
}
