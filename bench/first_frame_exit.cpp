// Ends the real game right after its first presented frame, so that start-up can be timed
// from outside on the unchanged program: preloaded (LD_PRELOAD), it stands in for SDL's
// present call, presents through the real one, and leaves the process at once.
#include <dlfcn.h>
#include <unistd.h>

struct SDL_Window;

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Present = int (*)(SDL_Window*);
    const auto present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    // 0 only when the frame really reached the window.
    _exit(present != nullptr && present(window) == 0 ? 0 : 3);
}
