// Tests of pointer positions on the desktop: mouse presses pass unchanged, finger touches
// scale to the surface, and the page's canvas metrics are never even asked for.
#include "pointer_positions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/test_printers.hpp"

namespace byeorisom {
namespace {

// A page that would map every press somewhere else, and counts how often it is asked.
class TellingHostPage : public HostPage {
  public:
    int metrics_reads = 0;

    std::optional<CanvasMetrics> canvas_metrics() override {
        ++metrics_reads;
        return CanvasMetrics{100, 50, 720, 450, 460, 275, 1000, 800};
    }
    bool has_bridge() override { return false; }
    bool focus_canvas() override { return false; }
    std::optional<std::string> consume_action() override { return std::nullopt; }
    bool set_state(const std::string&, const std::string&) override { return false; }
};

TEST(DesktopPointer, MetricsAreNeverAskedFor) {
    TellingHostPage page;
    EXPECT_FALSE(_get_web_canvas_metrics(&page).has_value());
    EXPECT_FALSE(_map_web_client_to_screen(&page, 1440, 900, 460, 275).has_value());
    get_touch_pos({std::nullopt, std::pair{0.5, 0.25}}, 1440, 900, &page);
    EXPECT_EQ(page.metrics_reads, 0);
}

TEST(DesktopPointer, MousePassesAndFingersScaleToTheSurface) {
    struct Case {
        PointerEvent event;
        int surface_width, surface_height;
        std::optional<Point> expected;
    };
    const Case cases[] = {
        {{Point{300, 200}, std::nullopt}, 1440, 900, Point{300, 200}},
        // a mouse position wins over a normalized one, and is never clamped
        {{Point{2000, -5}, std::pair{0.5, 0.5}}, 1440, 900, Point{2000, -5}},
        {{std::nullopt, std::pair{0.5, 0.25}}, 1440, 900, Point{720, 225}},
        {{std::nullopt, std::pair{1.3, -0.2}}, 1440, 900, Point{1440, 0}},
        {{std::nullopt, std::pair{0.9999, 0.0001}}, 1440, 900, Point{1439, 0}},  // truncated
        {{std::nullopt, std::pair{0.5, 0.25}}, 1100, 740, Point{550, 185}},
        {{std::nullopt, std::nullopt}, 1440, 900, std::nullopt},
    };
    TellingHostPage page;
    for (const Case& c : cases) {
        EXPECT_EQ(get_touch_pos(c.event, c.surface_width, c.surface_height, &page), c.expected)
            << "on " << c.surface_width << " x " << c.surface_height;
        EXPECT_EQ(get_touch_pos(c.event, c.surface_width, c.surface_height, nullptr), c.expected)
            << "with no page, on " << c.surface_width << " x " << c.surface_height;
    }
}

}  // namespace
}  // namespace byeorisom
