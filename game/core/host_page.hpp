// What the game asks of the web page that embeds the browser build: the canvas metrics
// it publishes and its bridge object. Only game/web_host_page.cpp talks to the real page;
// native tests of the browser's branches use a fake. Every failure on the page's side
// comes back as "absent".
#pragma once

#include <optional>
#include <string>

namespace byeorisom {

// The page's canvas rectangle, last pointer position and viewport, in CSS pixels. A
// property that is missing or not a finite number is absent.
struct CanvasMetrics {
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> clientX;
    std::optional<double> clientY;
    std::optional<double> viewportWidth;
    std::optional<double> viewportHeight;
};

class HostPage {
  public:
    virtual ~HostPage() = default;
    // The metrics object, or nothing when the page has none.
    virtual std::optional<CanvasMetrics> canvas_metrics() = 0;
    // Whether the page's bridge object is there right now.
    virtual bool has_bridge() = 0;
    // Gives the canvas the keyboard focus; false when the bridge is missing or failed.
    virtual bool focus_canvas() = 0;
    // The next pending action word as text; nothing for a missing bridge, a failing call,
    // or a result of null, "" or false.
    virtual std::optional<std::string> consume_action() = 0;
    // Hands over the state text and, beside it, the typed frame's JSON text (see
    // frame_json); false when the bridge is missing or the call failed.
    virtual bool set_state(const std::string& json_text, const std::string& frame_json) = 0;
    // Tells the page the level (1-based) the player has just finished, so it can offer to
    // go on from the next one on a later visit. A page without it ignores it.
    virtual void level_finished(int /*level*/) {}
    // The next pending setting word ("slow:1", "slow:0", "keys"), apart from the action
    // words so that a setting never takes a button's place; nothing when none waits or the
    // page has no such queue.
    virtual std::optional<std::string> consume_setting() { return std::nullopt; }
    // The player's medicine list the next game uses, as the page's JSON text (`null` for
    // none); nothing when the page keeps no list or could not say.
    virtual std::optional<std::string> medicines_json() { return std::nullopt; }
};

}  // namespace byeorisom
