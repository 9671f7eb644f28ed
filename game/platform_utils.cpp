// Platform detection, preparation before the media layer starts, and the banner.
#include "platform_utils.hpp"

#include <cstdlib>

#include "language.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace byeorisom {

std::string_view platform_identifier() {
#if defined(__EMSCRIPTEN__)
    return "emscripten";
#elif defined(_WIN32)
    return "win32";
#elif defined(__APPLE__)
    return "darwin";
#elif defined(__linux__)
    return "linux";
#else
    return "unknown";
#endif
}

bool is_windows(std::string_view identifier) {
    return identifier.substr(0, 3) == "win";
}
bool is_macos(std::string_view identifier) {
    return identifier.substr(0, 6) == "darwin";
}
bool is_linux(std::string_view identifier) {
    return identifier.substr(0, 5) == "linux";
}

std::string get_platform(std::string_view identifier) {
    if (is_windows(identifier)) {
        return "Windows";
    }
    if (is_macos(identifier)) {
        return "macOS";
    }
    if (is_linux(identifier)) {
        return "Linux";
    }
    return std::string(identifier);
}

void setup_media_environment(std::string_view identifier) {
    if (is_windows(identifier)) {
#ifdef _WIN32
        // Looked up at run time: an old system without the call just keeps its scaling.
        if (HMODULE user32 = LoadLibraryA("user32.dll")) {
            using SetAwareFn = BOOL(WINAPI*)();
            if (auto set_aware =
                    reinterpret_cast<SetAwareFn>(GetProcAddress(user32, "SetProcessDPIAware"))) {
                set_aware();
            }
            FreeLibrary(user32);
        }
#endif
        return;
    }
#ifndef _WIN32
    // An empty value is a choice too and stays.
    if (is_linux(identifier) && !IS_WEB_PLATFORM && std::getenv("SDL_AUDIODRIVER") == nullptr) {
        setenv("SDL_AUDIODRIVER", "pulseaudio", 0);
    }
#endif
}

void print_banner(std::ostream& out) {
    const std::string rule(60, '=');
    out << rule << '\n'
        << GAME_TITLE << '\n'
        << GAME_SUBTITLE << '\n'
        << rule << '\n'
        << "현재 플랫폼: " << get_platform() << '\n';
    out.flush();
}

}  // namespace byeorisom
