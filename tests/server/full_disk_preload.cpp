// Loaded into the records server by a test (LD_PRELOAD) to make its disk full: once
// BYEORISOM_TEST_DISK_BYTES bytes have gone to regular files, every further write to one
// fails with ENOSPC, as on a disk with no room left. Standard output and error still work.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<long long> written{0};

long long budget() {
    const char* text = std::getenv("BYEORISOM_TEST_DISK_BYTES");
    return text ? std::atoll(text) : -1;
}

// True when this write to `fd` finds no room.
bool no_room(int fd, size_t count) {
    struct stat info {};
    if (fd <= 2 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const long long limit = budget();
    if (limit < 0) {
        return false;
    }
    if (written.fetch_add(static_cast<long long>(count)) + static_cast<long long>(count) <= limit) {
        return false;
    }
    errno = ENOSPC;
    return true;
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return no_room(fd, count) ? -1 : real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return no_room(fd, count) ? -1 : real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return no_room(fd, count) ? -1 : real(fd, buffer, count, offset);
}
}
