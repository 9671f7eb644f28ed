// Hangups and a lost X display end the game as its window's close button does. A hangup
// is held in every thread and turned into a quit request on SDL's timer thread; a lost
// display is noticed by Xlib, whose exit hook finishes the session before the process ends.
#include "desktop_endings.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>
#include <iostream>

namespace byeorisom {

namespace {

constexpr Uint32 HANGUP_CHECK_MS = 100;

sigset_t hangup_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    return set;
}

// Runs on SDL's timer thread: a hangup waiting there becomes the same quit event a window
// close makes. (SDL's event queue may not be touched from a signal handler.)
Uint32 check_hangup(Uint32 interval, void* /*unused*/) {
    const sigset_t set = hangup_set();
    const timespec no_wait{};
    if (::sigtimedwait(&set, nullptr, &no_wait) == SIGHUP) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return interval;
}

// Xlib's own report is an English line; the game's exit hook says it in Korean.
int quiet_io_error(Display* /*display*/) {
    return 0;
}

// Called by Xlib once the display is gone; it must not return into Xlib, which cannot go
// on. Only the record files are touched here, never the display.
[[noreturn]] void display_lost(Display* /*display*/, void* owner) {
    auto& game = *static_cast<std::unique_ptr<Game>*>(owner);
    if (game) {
        game->_finish_session("stopped");
    }
    std::cout.flush();
    std::cerr << "벼리솜을 계속할 수 없습니다: 화면(X 디스플레이)과의 연결이 끊어졌습니다"
              << std::endl;
    std::_Exit(1);
}

}  // namespace

void hold_hangups() {
    const sigset_t set = hangup_set();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void quit_on_hangup() {
    SDL_AddTimer(HANGUP_CHECK_MS, check_hangup, nullptr);
}

void end_on_display_loss(std::unique_ptr<Game>& game) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!game || SDL_GetWindowWMInfo(game->window(), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, display_lost, &game);
}

}  // namespace byeorisom
