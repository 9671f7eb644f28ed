// The engine's spine: building the game object in its start-up order, the frame loop
// and the fixed skeleton of every frame.
#include "choice_engine.hpp"

#include <random>

#include "medicine_sources.hpp"
#include "platform_utils.hpp"

namespace byeorisom {

namespace {

std::uint32_t seed_from(const EngineServices& services) {
    if (services.seed) {
        return *services.seed;
    }
    std::random_device device;
    return device();
}

WindowPtr open_window(const GameSettings& settings) {
    setup_media_environment();
    // A tap must count once: SDL would otherwise add a made-up mouse press to every
    // finger-down (and the reverse), and one tap would skip the medicines to memorise.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if constexpr (!IS_WEB_PLATFORM) {
        // The frame is drawn in software; left to itself SDL would present it through a
        // GPU renderer, whose driver costs a desktop some 100 MB and a slower start.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    start_media_layer();
    const Uint32 flags = IS_WEB_PLATFORM ? 0 : SDL_WINDOW_RESIZABLE;
    WindowPtr window{SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      SCREEN_WIDTH(), SCREEN_HEIGHT(), flags)};
    if (!window) {
        throw MediaError(std::string("게임 창을 열 수 없습니다 (SDL: ") + SDL_GetError() + ")");
    }
    const std::string caption(settings.CAPTION);
    SDL_SetWindowTitle(window.get(), caption.c_str());
    return window;
}

SDL_Surface* window_surface(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        throw MediaError(std::string("게임 화면을 그릴 수 없습니다 (SDL: ") + SDL_GetError() + ")");
    }
    return surface;
}

SessionLoggerOptions logger_options(EngineServices& services) {
    SessionLoggerOptions options;
    options.log_dir = services.log_dir.empty() ? session_log_dir() : services.log_dir;
    options.fallback_dir = services.fallback_dir ? services.fallback_dir : per_user_data_dir;
    options.clock = services.clock ? services.clock : local_wall_clock;
    options.store = services.record_store;
    return options;
}

}  // namespace

ChoiceGame::ChoiceGame(EngineServices services)
    : ChoiceGame(GameSettings{CAPTION, SESSION_NAME, OPTION_COLUMNS}, std::move(services)) {}

ChoiceGame::ChoiceGame(const GameSettings& settings, EngineServices services)
    : GameFlow(FlowSettings{settings.SESSION_NAME, settings.OPTION_COLUMNS}, seed_from(services),
               logger_options(services), services.monotonic_ms),
      settings_(settings),
      host_page_(services.host_page),
      window_(open_window(settings)),
      screen_(window_surface(window_.get())),
      frame_due_ticks_(SDL_GetPerformanceCounter()),
      ui_renderer(screen_, language_manager) {
    level_manager.use_medicines(services.medicines);
}

void ChoiceGame::_choose_medicines() {
    if (!IS_WEB_PLATFORM || host_page_ == nullptr) {
        return;
    }
    // A list the page cannot give, or one that breaks the rules, plays the built-in table.
    const std::optional<std::string> json = host_page_->medicines_json();
    const auto list = json ? medicines_from_json(*json) : std::nullopt;
    level_manager.use_medicines(list.value_or(std::vector<PersonalMedicine>{}));
}

ChoiceGame::~ChoiceGame() = default;

void ChoiceGame::install_overlay(std::unique_ptr<FrameWrapper> overlay) {
    overlay_ = std::move(overlay);
}

bool ChoiceGame::frame() {
    const bool running = handle_events();
    if (overlay_) {
        overlay_->update(*this);
        overlay_->draw(*this);
    } else {
        update();
        _draw_if_changed();
    }
    return running;
}

void ChoiceGame::_draw_if_changed() {
    // The window keeps the picture last presented, and a frame with the same view, at the
    // same size, on the same surface would present it again pixel for pixel; so an idle
    // screen costs the flow's step and no drawing. The flow still steps every frame, so the
    // toast's countdown keeps its time.
    // Screen-level drawing handed to a sink is not in the window's picture, and the sink
    // is told every frame.
    if (ui_renderer.redirected()) {
        presented_.reset();
        draw();
        return;
    }
    FrameKey key = frame_key(*this);
    SDL_Surface* surface = _refresh_screen();
    if (!window_needs_redraw_ && presented_ && *presented_ == key &&
        surface == presented_surface_) {
        return;
    }
    window_needs_redraw_ = false;
    draw(key.view);
    presented_ = std::move(key);
    presented_surface_ = screen_;
}

void ChoiceGame::_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        // The window system lost what the window showed (uncovered, newly shown, restored
        // from an icon) or gave it a new size and surface: it needs drawing anew.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            window_needs_redraw_ = true;
            break;
        default:
            break;
    }
}

void ChoiceGame::run() {
    bool running = true;
    while (running) {
        running = frame();
        _pace_frame(FPS);
    }
    SDL_Quit();
}

void ChoiceGame::_pace_frame(int frames_per_second) {
    // Sleeps out the rest of this frame's share of a second, so frames never come faster.
    // Each frame is due one period after the last one was due, not after it ended: the
    // delay's whole milliseconds, rounded up, and its late wake-ups never add up, so the
    // game keeps 60 frames a second, none before its time, asleep instead of reading the
    // clock in between.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / static_cast<Uint64>(frames_per_second);
    const Uint64 due = frame_due_ticks_ + period;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < due) {
        SDL_Delay(static_cast<Uint32>(((due - now) * 1000 + frequency - 1) / frequency));
        frame_due_ticks_ = due;
    } else {
        // A frame that overran its share starts the count again, so the next ones do not
        // hurry to catch up.
        frame_due_ticks_ = now;
    }
}

SDL_Surface* ChoiceGame::_refresh_screen() {
    screen_ = window_surface(window_.get());
    ui_renderer.screen = screen_;
    return screen_;
}

void ChoiceGame::draw() {
    draw(frame_view(*this));
}

void ChoiceGame::draw(const FrameView& view) {
    _reset_web_content_blocks();
    // A resize replaces the window's surface; the layout keeps the start-up size.
    _refresh_screen();
    fill_frame(screen_, COLORS.BACKGROUND);
    _draw_state(view);
    present_window(window_.get());
    ++frames_drawn_;
}

}  // namespace byeorisom
