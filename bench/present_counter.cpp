// Counts the real game's frames and presented frames from outside, on the unchanged program:
// preloaded (LD_PRELOAD), it stands in for SDL's event poll and present calls and passes
// them on to the real ones. A frame is one drained event queue (the poll that finds nothing,
// once a frame); every 30 frames it writes "FRAMES PRESENTS NS" (the monotonic clock) to
// $PRESENT_COUNT_FILE.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

struct SDL_Window;
union SDL_Event;

namespace {

std::atomic<long> presents{0};

void write_counts(long frames) {
    const char* path = std::getenv("PRESENT_COUNT_FILE");
    if (path == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "%ld %ld %lld\n", frames, presents.load(),
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file >= 0) {
        (void)!write(file, line, static_cast<std::size_t>(length));
        close(file);
    }
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Present = int (*)(SDL_Window*);
    static const auto present =
        reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    ++presents;
    return present != nullptr ? present(window) : -1;
}

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static const auto poll = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static long frames = 0;
    const int result = poll != nullptr ? poll(event) : 0;
    if (result == 0 && ++frames % 30 == 0) {
        write_counts(frames);
    }
    return result;
}
