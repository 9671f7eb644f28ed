// The reference for the desktop game's idle cost: a bare SDL program that opens a 1440 x 900
// window, clears its surface and presents it 60 times a second, waiting between frames as
// the game does, for the seconds given; prints how many frames it presented.
//   bare_loop SECONDS
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct WindowCloser {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

constexpr int WIDTH_PX = 1440;
constexpr int HEIGHT_PX = 900;
constexpr int FRAMES_PER_SECOND = 60;

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    // Presented as the game presents: the window's own surface, no GPU renderer behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const std::unique_ptr<SDL_Window, WindowCloser> window(SDL_CreateWindow(
        "bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH_PX, HEIGHT_PX, 0));
    if (!window) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / FRAMES_PER_SECOND;
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 end = start + static_cast<Uint64>(seconds * static_cast<double>(frequency));
    Uint64 due = start;
    long frames = 0;
    bool running = true;
    while (running && SDL_GetPerformanceCounter() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        SDL_Surface* screen = SDL_GetWindowSurface(window.get());
        if (screen != nullptr) {
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 248, 252, 249));
            SDL_UpdateWindowSurface(window.get());
        }
        ++frames;
        // The same wait as the game's: one timeline, whole milliseconds rounded up.
        due += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < due) {
            SDL_Delay(static_cast<Uint32>(((due - now) * 1000 + frequency - 1) / frequency));
        } else {
            due = now;
        }
    }
    const double elapsed =
        static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
    std::printf("{\"frames\": %ld, \"seconds\": %.3f}\n", frames, elapsed);
    SDL_Quit();
    return 0;
}
