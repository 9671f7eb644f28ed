// Tests of pointer positions in the browser build: the page's canvas rectangle and last
// client position map a press back onto the surface, the viewport path serves fingers
// when no client position is recorded, and unusable metrics fall back to the desktop's way.
#include "pointer_positions.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "core/test_printers.hpp"

namespace byeorisom {
namespace {

// A page whose metrics object the test sets, or leaves out.
class FakeHostPage : public HostPage {
  public:
    std::optional<CanvasMetrics> metrics;

    explicit FakeHostPage(std::optional<CanvasMetrics> published) : metrics(published) {}
    std::optional<CanvasMetrics> canvas_metrics() override { return metrics; }
    bool has_bridge() override { return false; }
    bool focus_canvas() override { return false; }
    std::optional<std::string> consume_action() override { return std::nullopt; }
    bool set_state(const std::string&, const std::string&) override { return false; }
};

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// The canvas shown at half size, 100 px in and 50 px down, the pointer last in its middle.
CanvasMetrics half_size_canvas() {
    return {100, 50, 720, 450, 460, 275, 1000, 800};
}

PointerEvent finger(double x, double y) {
    return {std::nullopt, std::pair{x, y}};
}
PointerEvent mouse(int x, int y) {
    return {Point{x, y}, std::nullopt};
}

TEST(WebPointer, MousePressesAreNeverMapped) {
    CanvasMetrics no_left = half_size_canvas();
    no_left.left.reset();
    const std::optional<CanvasMetrics> pages[] = {std::nullopt, half_size_canvas(), no_left,
                                                  CanvasMetrics{}};
    for (const auto& metrics : pages) {
        FakeHostPage page(metrics);
        EXPECT_EQ(get_touch_pos(mouse(300, 200), 1440, 900, &page), (Point{300, 200}));
    }
}

TEST(WebPointer, WithoutMetricsFingersMapAsOnTheDesktop) {
    FakeHostPage no_metrics(std::nullopt);
    for (HostPage* page : {static_cast<HostPage*>(&no_metrics), static_cast<HostPage*>(nullptr)}) {
        EXPECT_EQ(get_touch_pos(finger(0.5, 0.25), 1440, 900, page), (Point{720, 225}));
        EXPECT_EQ(get_touch_pos(finger(1.3, -0.2), 1440, 900, page), (Point{1440, 0}));
        EXPECT_EQ(get_touch_pos({}, 1440, 900, page), std::nullopt);
    }
}

TEST(WebPointer, ClientPositionMapsOntoTheSurfaceAndClampsToItsEdges) {
    struct Case {
        double client_x, client_y;
        int surface_width, surface_height;
        Point expected;
    };
    const Case cases[] = {
        {460, 275, 1440, 900, {720, 450}},
        {50, 275, 1440, 900, {0, 450}},      // left of the canvas: its left edge
        {900, 275, 1440, 900, {1440, 450}},  // right of it: one past the last column
        {460, 10, 1440, 900, {720, 0}},
        {460, 900, 1440, 900, {720, 900}},
        {101, 51, 1440, 900, {2, 2}},
        {460, 275, 720, 450, {360, 225}},  // the surface size of the call counts
    };
    for (const Case& c : cases) {
        CanvasMetrics metrics = half_size_canvas();
        metrics.clientX = c.client_x;
        metrics.clientY = c.client_y;
        FakeHostPage page(metrics);
        SCOPED_TRACE(::testing::Message()
                     << "client (" << c.client_x << ", " << c.client_y << ") on " << c.surface_width
                     << " x " << c.surface_height);
        EXPECT_EQ(_map_web_client_to_screen(&page, c.surface_width, c.surface_height, c.client_x,
                                            c.client_y),
                  c.expected);
        // A finger takes the recorded client position before its own coordinates.
        EXPECT_EQ(get_touch_pos(finger(0.9, 0.9), c.surface_width, c.surface_height, &page),
                  c.expected);
    }
}

TEST(WebPointer, FallsThroughToTheViewportThenToTheFingersOwnPosition) {
    // The finger at (0.25, 0.5) is the client point (250, 400) of a 1000 x 800 viewport;
    // mapped through a canvas filling the viewport it lands on (360, 450). The finger's own
    // fraction of the surface would give the same, so the fallback case uses (0.1, 0.2).
    CanvasMetrics full_viewport{0, 0, 1000, 800, 460, std::nullopt, 1000, 800};
    CanvasMetrics offset_viewport{200, 0, 800, 800, std::nullopt, std::nullopt, 1000, 800};

    struct Case {
        const char* what;
        CanvasMetrics metrics;
        PointerEvent event;
        std::optional<Point> expected;
    };
    auto with = [](CanvasMetrics metrics, auto change) {
        change(metrics);
        return metrics;
    };
    const CanvasMetrics base = half_size_canvas();
    const Case cases[] = {
        {"clientY absent: the viewport path", full_viewport, finger(0.25, 0.5), Point{360, 450}},
        {"no client position, canvas offset", offset_viewport, finger(0.25, 0.5), Point{90, 450}},
        {"width 0: no mapping at all", with(base, [](auto& m) { m.width = 0.0; }), finger(0.1, 0.2),
         Point{144, 180}},
        {"height 0", with(base, [](auto& m) { m.height = 0.0; }), finger(0.1, 0.2),
         Point{144, 180}},
        {"left absent", with(base, [](auto& m) { m.left.reset(); }), finger(0.1, 0.2),
         Point{144, 180}},
        {"viewport width 0",
         with(base,
              [](auto& m) {
                  m.clientX.reset();
                  m.viewportWidth = 0.0;
              }),
         finger(0.1, 0.2), Point{144, 180}},
        {"viewport height absent",
         with(base,
              [](auto& m) {
                  m.clientY.reset();
                  m.viewportHeight.reset();
              }),
         finger(0.1, 0.2), Point{144, 180}},
        {"an empty metrics object", CanvasMetrics{}, finger(1.3, -0.2), Point{1440, 0}},
    };
    for (const Case& c : cases) {
        FakeHostPage page(c.metrics);
        EXPECT_EQ(get_touch_pos(c.event, 1440, 900, &page), c.expected) << c.what;
    }
}

TEST(WebPointer, NotANumberOrInfiniteCountsAsAbsent) {
    auto with = [](auto change) {
        CanvasMetrics metrics = half_size_canvas();
        change(metrics);
        return metrics;
    };
    struct Case {
        const char* what;
        CanvasMetrics metrics;
        Point expected;
    };
    const Case cases[] = {
        {"left NaN", with([](auto& m) { m.left = NOT_A_NUMBER; }), {144, 180}},
        {"width infinite", with([](auto& m) { m.width = INFINITE; }), {144, 180}},
        {"top minus infinite", with([](auto& m) { m.top = -INFINITE; }), {144, 180}},
        // no usable client position: the finger goes through the 1000 x 800 viewport,
        // (100, 160) in client terms, which is the canvas's left edge
        {"clientX NaN", with([](auto& m) { m.clientX = NOT_A_NUMBER; }), {0, 220}},
        {"clientY infinite", with([](auto& m) { m.clientY = INFINITE; }), {0, 220}},
        {"clientX NaN, viewport width infinite",
         with([](auto& m) {
             m.clientX = NOT_A_NUMBER;
             m.viewportWidth = INFINITE;
         }),
         {144, 180}},
    };
    for (const Case& c : cases) {
        FakeHostPage page(c.metrics);
        EXPECT_EQ(get_touch_pos(finger(0.1, 0.2), 1440, 900, &page), c.expected) << c.what;
    }
}

TEST(WebPointer, NoPositionWhenTheEventCarriesNoneAndNoClientPositionIsRecorded) {
    CanvasMetrics no_client = half_size_canvas();
    no_client.clientX.reset();
    no_client.clientY.reset();
    const std::optional<CanvasMetrics> pages[] = {std::nullopt, no_client, CanvasMetrics{}};
    for (const auto& metrics : pages) {
        FakeHostPage page(metrics);
        EXPECT_EQ(get_touch_pos({}, 1440, 900, &page), std::nullopt);
    }
}

TEST(WebPointer, MetricsComeFromThePageInTheBrowserBuild) {
    FakeHostPage page(half_size_canvas());
    const auto metrics = _get_web_canvas_metrics(&page);
    ASSERT_TRUE(metrics.has_value());
    EXPECT_EQ(metrics->clientX, 460.0);
    EXPECT_FALSE(_get_web_canvas_metrics(nullptr).has_value());
    page.metrics.reset();
    EXPECT_FALSE(_get_web_canvas_metrics(&page).has_value());
    EXPECT_FALSE(_map_web_client_to_screen(&page, 1440, 900, 460, 275).has_value());
}

}  // namespace
}  // namespace byeorisom
