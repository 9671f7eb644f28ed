// The browser build's side of sharing the screen with its host page: the bridge to the
// page's object, the capture of the renderer's screen-level drawing, the wrapped update
// and draw steps, and the page's action words ("start", "next", "menu", "guide", "stop",
// "choose:<answer>", "continue:<level>").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "choice_engine.hpp"
#include "frame_key.hpp"
#include "host_page.hpp"
#include "ui.hpp"
#include "web_payload.hpp"

namespace byeorisom {

// Setting words taken in one frame at most: a page cannot hold the frame up with them.
inline constexpr int MAX_SETTINGS_PER_FRAME = 8;

// A thin wrapper over the page's bridge object, looked up anew at every call.
class BrowserOverlayBridge {
  public:
    explicit BrowserOverlayBridge(HostPage* host) : host_(host) {}

    void focus();
    std::optional<std::string> consume_action();
    // The next setting word the page has for the game (천천히 보기, a key pressed).
    std::optional<std::string> consume_setting();
    // Tells the page the level (1-based) the player has just finished.
    void level_finished(int level);
    // Offers the state text and the typed frame when either differs from the last ones
    // offered; they are remembered before the page is called, so a failed offer is not
    // repeated.
    void sync(const StatePayload& payload, const FrameView& view);
    // Offers again a state that found no page when it was built (the page's object came
    // later); nothing otherwise.
    void sync_waiting();

  private:
    HostPage* _bridge() const;
    HostPage* host_;
    // The last state and typed frame texts offered.
    std::optional<std::pair<std::string, std::string>> cache_;
    struct Waiting {
        StatePayload payload;
        FrameView view;
    };
    std::optional<Waiting> waiting_;
};

class WebDomOverlay : public ScreenSink, public FrameWrapper {
  public:
    explicit WebDomOverlay(HostPage* host) : bridge_(host) {}

    // One host action, then the game's own update.
    void update(ChoiceGame& game) override;
    // A fresh capture, the game's own draw, then the payload offered to the page; left out
    // when the frame would show exactly what the last drawn one shows.
    void draw(ChoiceGame& game) override;

    // Frames drawn and presented so far (those left out not counted).
    long long frames_drawn() const { return frames_drawn_; }
    // Draws every frame, as a check that leaving frames out changes nothing shown.
    void draw_every_frame(bool every) { draw_every_frame_ = every; }

    const OverlayCapture& capture() const { return capture_; }
    BrowserOverlayBridge& bridge() { return bridge_; }

    // ScreenSink: the renderer's six operations captured instead of drawn.
    void menu() override {}
    void top_bar(const std::vector<std::string>& left_lines, const std::string& center_line,
                 const std::vector<std::string>& right_lines) override;
    void feedback(const std::string& text, Color color) override;
    void level_complete(const std::vector<std::string>& summary_lines, bool is_last_level) override;
    void game_complete(const std::vector<std::string>& summary_lines) override;
    void license(int scroll_offset) override;

  private:
    // Tells the page once each time a level's or the game's summary is reached.
    void _report_finished_level(const ChoiceGame& game);

    BrowserOverlayBridge bridge_;
    OverlayCapture capture_;
    GameState last_update_state_ = GameState::menu;
    std::optional<FrameKey> last_drawn_;
    long long frames_drawn_ = 0;
    bool draw_every_frame_ = false;
};

// Outside the browser build: nothing. Otherwise redirects the renderer, wraps update and
// draw, and returns the same game.
ChoiceGame& apply_web_dom_overlay(ChoiceGame& game, std::string_view bundle);

// One action word from the page, applied by the flow's rules; the canvas takes the
// keyboard back after a word that was carried out. An unknown word, or one in a state it
// does not apply to, is dropped.
void _handle_action(ChoiceGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge);

}  // namespace byeorisom
