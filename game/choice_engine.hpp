// The engine of the family of question-and-options games: the window and the frame loop,
// SDL's events turned into the flow's actions, and the play screens. The rules themselves
// are the flow's (core/game_flow.hpp). What is particular to one game comes in through its
// settings and its content object.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_layout.hpp"
#include "constants.hpp"
#include "frame_key.hpp"
#include "frame_view.hpp"
#include "game_flow.hpp"
#include "host_page.hpp"
#include "media.hpp"
#include "ui.hpp"
#include "web_payload.hpp"

namespace byeorisom {

class ChoiceGame;
class WebDomOverlay;

// Steps the browser build wraps around the game's own update and draw.
class FrameWrapper {
  public:
    virtual ~FrameWrapper() = default;
    virtual void update(ChoiceGame& game) = 0;
    virtual void draw(ChoiceGame& game) = 0;
};

struct IconSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(IconSize, IconSize) = default;
};

// A picture's size fitted into a square of `max_size`: shrunk, never enlarged, and at
// least one pixel each way.
IconSize fitted_icon_size(int width, int height, int max_size);

// The picture assets/icons/<file_name> fitted into `max_size`, or null. Cached for the
// run by (name, size); needs the window to exist.
SDL_Surface* load_icon(const std::string& file_name, int max_size);
// The same from the icons folder under `base_dir` instead of the resource base; one cache.
SDL_Surface* load_icon_from(const std::string& base_dir, const std::string& file_name,
                            int max_size);

// The class-level settings a concrete game overrides.
struct GameSettings {
    std::string_view CAPTION;       // window title
    std::string_view SESSION_NAME;  // names the session file and fills its game column
    int OPTION_COLUMNS;             // columns of option buttons
};

// What the engine takes from outside instead of reaching for globals; tests fill these.
struct EngineServices {
    std::optional<std::uint32_t> seed;  // none: seeded from std::random_device
    LocalClock clock = local_wall_clock;
    std::string log_dir;                         // empty: the usual session folder
    std::function<std::string()> fallback_dir;   // empty: the per-user data folder
    HostPage* host_page = nullptr;               // the browser's page; never owned
    std::shared_ptr<RecordStore> record_store;   // the browser's storage instead of files
    std::function<std::int64_t()> monotonic_ms;  // empty: the steady clock, in milliseconds
    // The player's own medicines (the desktop's --medicines file); empty: the built-in table.
    // In the browser the page's list, read at each new game, takes its place.
    std::vector<PersonalMedicine> medicines;
};

// Thrown when the game cannot go on (no window); the entry reports it.
struct MediaError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ChoiceGame : public GameFlow {
    // Declared first: the window must exist before the renderer loads its fonts.
    GameSettings settings_;
    HostPage* host_page_ = nullptr;
    WindowPtr window_;
    SDL_Surface* screen_ = nullptr;  // owned by the window; fetched anew every frame
    Uint64 frame_due_ticks_ = 0;     // when the last frame was due, on the frame clock

  public:
    static constexpr std::string_view CAPTION = "인지 훈련";
    static constexpr std::string_view SESSION_NAME = "choice_game";
    static constexpr int OPTION_COLUMNS = 2;

    explicit ChoiceGame(EngineServices services = {});
    ChoiceGame(const GameSettings& settings, EngineServices services);
    virtual ~ChoiceGame();
    ChoiceGame(const ChoiceGame&) = delete;
    ChoiceGame& operator=(const ChoiceGame&) = delete;

    // ---- frame loop ----
    void run();
    // One frame: events, update, draw and present; false once a window close was seen.
    bool frame();
    bool handle_events();
    // Draws and presents the frame the flow is in now; the second form draws a view already
    // read.
    void draw();
    void draw(const FrameView& view);
    // How many frames have been drawn and presented in this run.
    long long frames_drawn() const { return frames_drawn_; }

    // ---- owned objects ----
    SDL_Window* window() const { return window_.get(); }
    SDL_Surface* screen() const { return screen_; }
    const GameSettings& settings() const { return settings_; }
    UIRenderer ui_renderer;
    HostPage* host_page() const { return host_page_; }

    // ---- browser text blocks ----
    void _reset_web_content_blocks() { web_content_blocks_.clear(); }
    std::vector<WebContentBlock> _build_web_content_blocks() const { return web_content_blocks_; }

    // The browser overlay wraps update and draw once it is installed.
    void install_overlay(std::unique_ptr<FrameWrapper> overlay);
    // The installed browser overlay, or null (defined with the overlay).
    WebDomOverlay* overlay() const;

  protected:
    // The browser reads the page's list afresh for every new game; the desktop keeps the
    // list it was started with.
    void _choose_medicines() override;

    // ---- SDL's input as the flow's actions (choice_engine_input.cpp) ----
    void _handle_key(SDL_Keycode key);
    void _pointer_pressed(Point pointer_pos);
    // The window's surface as it is now; a resize replaces it.
    SDL_Surface* _refresh_screen();

    // ---- play screens (choice_engine_screens.cpp) ----
    void _draw_state(const FrameView& view);
    void _draw_gameplay(const FrameView& view);
    void _draw_study_screen(const FrameView& view);
    void _draw_center_text(const Rect& rect, std::string_view text, TTF_Font* font, int font_size,
                           int weight = 800);
    void _add_web_content_block(const Rect& rect, std::string_view text,
                                std::vector<std::pair<std::string, StyleValue>> style);

  private:
    std::vector<WebContentBlock> web_content_blocks_;
    std::unique_ptr<FrameWrapper> overlay_;
    // The desktop's last presented frame and the surface it went onto; the window shows it
    // until the window system says the shown picture was lost or replaced.
    std::optional<FrameKey> presented_;
    SDL_Surface* presented_surface_ = nullptr;
    bool window_needs_redraw_ = true;
    long long frames_drawn_ = 0;

    void _draw_if_changed();
    void _window_event(const SDL_WindowEvent& event);

    void _pace_frame(int frames_per_second);
};

}  // namespace byeorisom
