// Counts the real game's presented frames from outside, on the unchanged program: preloaded
// (LD_PRELOAD), it stands in for SDL's present call, presents through the real one, and
// every 30 frames writes the count and the monotonic clock (ns) to $PRESENT_COUNT_FILE.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Present = int (*)(SDL_Window*);
    static const auto present =
        reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    static long frames = 0;
    const int result = present != nullptr ? present(window) : -1;
    if (++frames % 30 == 0) {
        if (const char* path = std::getenv("PRESENT_COUNT_FILE")) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            char line[64];
            const int length =
                std::snprintf(line, sizeof line, "%ld %lld\n", frames,
                              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file >= 0) {
                (void)!write(file, line, static_cast<std::size_t>(length));
                close(file);
            }
        }
    }
    return result;
}
