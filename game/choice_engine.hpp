// The engine of the family of question-and-options games: the window and the frame loop,
// the state machine with its input rules, the board layout and the play screens. What is
// particular to one game comes in through its settings and its content object.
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
#include "host_page.hpp"
#include "language.hpp"
#include "levels.hpp"
#include "media.hpp"
#include "shared_session_logger.hpp"
#include "ui.hpp"
#include "web_payload.hpp"

namespace byeorisom {

class WebDomOverlay;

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
    std::string log_dir;                // empty: the usual session folder
    std::function<std::string()> fallback_dir;  // empty: the per-user data folder
    HostPage* host_page = nullptr;      // the browser's page; never owned
    std::shared_ptr<RecordStore> record_store;  // the browser's storage instead of files
    std::function<std::int64_t()> monotonic_ms;  // empty: the steady clock, in milliseconds
};

// Thrown when the game cannot go on (no window); the entry reports it.
struct MediaError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ChoiceGame {
    // Declared first: the window must exist before the renderer loads its fonts.
    GameSettings settings_;
    HostPage* host_page_ = nullptr;
    WindowPtr window_;
    SDL_Surface* screen_ = nullptr;  // owned by the window; fetched anew every frame
    Uint64 last_frame_ticks_ = 0;    // the frame clock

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
    void update();
    void draw();

    // ---- game flow ----
    void start_level(int level_index);
    void _finish_session(const std::string& status);
    bool level_study_active() const;
    // Only for the browser page's actions, which act as a player would.
    void _start_new_game();

    // ---- owned objects ----
    SDL_Window* window() const { return window_.get(); }
    SDL_Surface* screen() const { return screen_; }
    const GameSettings& settings() const { return settings_; }
    LanguageManager language_manager;
    LevelManager level_manager;
    UIRenderer ui_renderer;
    HostPage* host_page() const { return host_page_; }

    // ---- game-flow fields ----
    GameState state = GameState::menu;
    int feedback_timer = 0;
    std::string feedback_text;
    Color feedback_color = COLORS.SUCCESS;
    std::vector<Rect> option_rects;
    int keyboard_focus_index = 0;
    std::vector<std::string> summary_lines;
    int license_scroll_offset = 0;
    int total_score = 0;
    int total_trials = 0;
    bool pending_advance = false;
    bool study_phase = false;
    std::vector<StudyScreen> study_screens;
    int study_index = 0;
    Rect board_rect;
    Rect prompt_rect;

    SessionLogger session_logger;
    bool session_active = false;

    // ---- browser text blocks ----
    void _reset_web_content_blocks() { web_content_blocks_.clear(); }
    std::vector<WebContentBlock> _build_web_content_blocks() const { return web_content_blocks_; }

    // The browser overlay wraps update and draw once it is installed.
    void install_overlay(std::unique_ptr<WebDomOverlay> overlay);
    WebDomOverlay* overlay() const { return overlay_.get(); }

protected:
    // ---- game flow (choice_engine_flow.cpp) ----
    void _handle_key(SDL_Keycode key);
    void _pointer_pressed(Point pointer_pos);
    void _go_next_level();
    void _prepare_trial();
    void _advance_study();
    void _set_feedback(std::string_view message_key, Color color);
    void _handle_choice(int option_index);
    void _advance_after_feedback();
    void _ensure_session_started();
    void _layout(int option_count);

    // ---- play screens (choice_engine_screens.cpp) ----
    void _draw_state();
    void _draw_gameplay();
    void _draw_study_screen();
    void _draw_center_text(const Rect& rect, std::string_view text, TTF_Font* font, int font_size,
                           int weight = 800);
    void _add_web_content_block(const Rect& rect, std::string_view text,
                                std::vector<std::pair<std::string, StyleValue>> style);

private:
    std::vector<WebContentBlock> web_content_blocks_;
    std::unique_ptr<WebDomOverlay> overlay_;
    std::function<std::int64_t()> monotonic_ms_;
    // When the current question was first drawn ready to answer, for the answer log.
    std::optional<std::int64_t> question_shown_ms_;

    void _log_answer(const Trial& trial, const LevelInfo& info, int option_index, bool correct);

    void _pace_frame(int frames_per_second);
    friend class WebDomOverlay;
};

}  // namespace byeorisom
