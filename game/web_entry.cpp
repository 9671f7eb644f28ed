// The browser build's entry and frame loop. The browser calls one frame per animation
// tick and gets control back after it, so exactly one frame runs between two yields.
// Records go to the page's record store one call per record, or to the game's own.
#include "web_entry.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#include "frame_gate.hpp"
#include "game.hpp"
#include "platform_utils.hpp"
#include "web_dom_overlay.hpp"
#include "web_host_page.hpp"

namespace byeorisom {
namespace {

// The browser run's objects live as long as the page, not as long as run_web's call.
struct WebRun {
    BrowserHostPage host_page;
    std::optional<MediaLayer> media{std::in_place};  // outlives the game
    std::unique_ptr<Game> game;
    // 60 game frames a second of wall time on any display (the number itself, as the
    // browser's own rate).
    FrameGate frame_gate{60.0};
};

WebRun& web_run() {
    static WebRun run;
    return run;
}

void shut_down() {
    WebRun& run = web_run();
    if (run.game) {
        run.game->_finish_session("stopped");
    }
    run.game.reset();
    run.media.reset();
}

void web_frame() {
    WebRun& run = web_run();
    if (!run.frame_gate.tick(emscripten_get_now())) {
        return;
    }
    bool running = false;
    try {
        running = run.game && run.game->frame();
    } catch (...) {
        emscripten_cancel_main_loop();
        shut_down();
        throw;
    }
    if (!running) {
        emscripten_cancel_main_loop();
        shut_down();
    }
}

// A key let go after the page moved the keyboard to one of its buttons (the menu shown
// after Esc, a level's summary after Space) is released on that button, never on the
// canvas, and the game would go on thinking it held down: its next press would count as
// auto-repeat and be ignored. Leaving the canvas therefore lets go of every key.
EM_BOOL release_keys_on_blur(int /*event_type*/, const EmscriptenFocusEvent* /*event*/,
                             void* /*user_data*/) {
    SDL_ResetKeyboard();
    return EM_FALSE;
}

}  // namespace

int run_web() {
    display_metrics();
    print_banner(std::cout);
    // Keys go to the canvas only, so the page's own buttons keep theirs.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    emscripten_set_blur_callback("#canvas", nullptr, EM_FALSE, release_keys_on_blur);
    WebRun& run = web_run();
    EngineServices services;
    services.host_page = &run.host_page;
    services.record_store = browser_record_store();
    try {
        run.game = std::make_unique<Game>(std::move(services));
    } catch (const std::exception& error) {
        std::cerr << "벼리솜을 시작할 수 없습니다: " << error.what() << std::endl;
        shut_down();
        throw;
    }
    apply_web_dom_overlay(*run.game, "vantel_55");
    watch_page_leave();
    emscripten_set_main_loop(web_frame, 0, 0);
    return 0;
}

}  // namespace byeorisom

extern "C" {

// Leaving the page ends an open game as stopped, so its record is kept.
EMSCRIPTEN_KEEPALIVE void byeorisom_page_leave() {
    byeorisom::WebRun& run = byeorisom::web_run();
    if (run.game) {
        run.game->_finish_session("stopped");
    }
}

// A page the browser kept as it was and brings back (back or forward) had its session
// finished on leaving: it starts again from the menu rather than go on uncounted.
EMSCRIPTEN_KEEPALIVE void byeorisom_page_show() {
    byeorisom::WebRun& run = byeorisom::web_run();
    if (run.game) {
        run.game->_go_menu();
    }
}
}
