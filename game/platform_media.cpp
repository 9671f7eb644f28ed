// Data-file locations, the font chain and pointer positions: the platform services that
// need the media layer or the file system.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

#include "builtin_font.hpp"
#include "platform_utils.hpp"
#include "pointer_positions.hpp"

#ifdef BYEORISOM_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#define BYEORISOM_MAP_FONT_FILES 1
#endif

namespace byeorisom {

namespace fs = std::filesystem;

namespace {

std::string executable_dir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir;
}

// The installed data folder beside the executable's bin folder, if this is an install.
std::optional<std::string> installed_data_dir() {
    if constexpr (IS_WEB_PLATFORM) {
        return std::nullopt;
    }
    const std::string exe = executable_dir();
    if (exe.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path data =
        fs::weakly_canonical(fs::path(exe) / ".." / BYEORISOM_INSTALL_DATA_DIR, error);
    if (!error && fs::is_directory(data / "assets", error)) {
        return data.string();
    }
    return std::nullopt;
}

#ifdef BYEORISOM_MAP_FONT_FILES
// The font's source closes with the font: the mapping goes with it.
int close_mapped_font_file(SDL_RWops* source) {
    munmap(source->hidden.mem.base,
           static_cast<std::size_t>(source->hidden.mem.stop - source->hidden.mem.base));
    SDL_FreeRW(source);
    return 0;
}
#endif

// A font file opened as mapped memory. The font engine reads glyphs from its file as text
// is measured and rendered, every frame; from a plain file each read costs a seek and a
// read call, which made most of a text-heavy frame's time.
FontPtr open_font_file(const char* path, int size, long index) {
#ifdef BYEORISOM_MAP_FONT_FILES
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        struct stat info {};
        void* mapped = MAP_FAILED;
        if (fstat(descriptor, &info) == 0 && info.st_size > 0 && info.st_size <= INT_MAX) {
            mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE,
                          descriptor, 0);
        }
        close(descriptor);
        if (mapped != MAP_FAILED) {
            SDL_RWops* source = SDL_RWFromConstMem(mapped, static_cast<int>(info.st_size));
            if (source == nullptr) {
                munmap(mapped, static_cast<std::size_t>(info.st_size));
                return nullptr;
            }
            source->close = close_mapped_font_file;
            // The font owns its source from here on, also when it fails to open.
            return FontPtr{TTF_OpenFontIndexRW(source, 1, size, index)};
        }
    }
#endif
    return FontPtr{TTF_OpenFontIndex(path, size, index)};
}

#ifdef BYEORISOM_HAVE_FONTCONFIG
std::string normalize_family(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != ' ') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}
#endif

}  // namespace

const std::string& resource_base() {
    static const std::string base = [] {
        if constexpr (IS_WEB_PLATFORM) {
            // The browser build's data is packed at the root of its file system.
            return std::string("/game");
        }
        return installed_data_dir().value_or(BYEORISOM_SOURCE_GAME_DIR);
    }();
    return base;
}

bool running_installed() {
    return resource_base() != BYEORISOM_SOURCE_GAME_DIR && !IS_WEB_PLATFORM;
}

std::string get_resource_path(std::string_view relative_path) {
    return (fs::path(resource_base()) / fs::path(relative_path)).string();
}

std::optional<std::string> get_font_path(const std::string& base) {
    static constexpr std::string_view CANDIDATES[] = {"assets/fonts/malgun.ttf", "malgun.ttf",
                                                      "NotoSansKR-VF.ttf"};
    for (std::string_view candidate : CANDIDATES) {
        const fs::path path = fs::path(base) / fs::path(candidate);
        std::error_code error;
        if (fs::exists(fs::symlink_status(path, error))) {
            return path.string();
        }
    }
    return std::nullopt;
}

std::string get_font_name(std::string_view identifier) {
    if (is_windows(identifier)) {
        return "malgungothic";
    }
    if (is_macos(identifier)) {
        return "applegothic";
    }
    return "notosanscjkkr";
}

FontPtr open_builtin_font(int size) {
    const std::span<const unsigned char> bytes = builtin_font_bytes();
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) {
        return nullptr;
    }
    return FontPtr{TTF_OpenFontRW(source, 1, size)};
}

namespace {

// A font file of the system and the face in it that holds the asked family.
struct SystemFontFile {
    std::string path;
    int index = 0;
};

// Where the system keeps the font of that family, or nothing.
std::optional<SystemFontFile> find_system_font(std::string_view normalized_name) {
#ifdef BYEORISOM_HAVE_FONTCONFIG
    if (!FcInit()) {
        return std::nullopt;
    }
    const std::string name(normalized_name);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return std::nullopt;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return std::nullopt;
    }
    // Fontconfig always offers some font; only one of the asked family counts.
    bool same_family = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (normalize_family(reinterpret_cast<const char*>(family)) == normalized_name) {
            same_family = true;
            break;
        }
    }
    std::optional<SystemFontFile> found;
    FcChar8* file = nullptr;
    if (same_family && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found = SystemFontFile{reinterpret_cast<const char*>(file), 0};
        FcPatternGetInteger(match, FC_INDEX, 0, &found->index);
    }
    FcPatternDestroy(match);
    return found;
#else
    (void)normalized_name;
    return std::nullopt;
#endif
}

// The chain behind load_ui_font: the candidate files, then the system font that
// `system_font_file` names (asked only when no candidate opens), then the built-in font.
template <typename SystemFontFinder>
FontPtr load_font_chain(const std::string& base, const SystemFontFinder& system_font_file,
                        int size) {
    if (TTF_WasInit() == 0) {
        TTF_Init();
    }
    // Fonts are opened anew on every request; a broken candidate file falls through to
    // the system font, not to the next candidate.
    if (const auto path = get_font_path(base)) {
        FontPtr font = open_font_file(path->c_str(), size, 0);
        // A damaged file may open and still fail on every glyph, leaving the screens
        // without a word: one that cannot lay out the title counts as broken too.
        int width = 0;
        int height = 0;
        if (font && TTF_SizeUTF8(font.get(), "벼리솜 1", &width, &height) == 0 && width > 0) {
            return font;
        }
    }
    if (const std::optional<SystemFontFile> file = system_font_file()) {
        if (FontPtr font = open_font_file(file->path.c_str(), size, file->index)) {
            return font;
        }
    }
    return open_builtin_font(size);
}

}  // namespace

FontPtr open_system_font(std::string_view normalized_name, int size) {
    const std::optional<SystemFontFile> file = find_system_font(normalized_name);
    return file ? open_font_file(file->path.c_str(), size, file->index) : nullptr;
}

FontPtr load_ui_font(int size) {
    // Which file holds the platform's font is asked of the font registry once for the run:
    // its match weighs every installed font, a tenth of a study frame. The candidates are
    // still searched and the font still opened on every request.
    const auto platform_font = [] {
        static const std::optional<SystemFontFile> PLATFORM_FONT =
            find_system_font(get_font_name());
        return PLATFORM_FONT;
    };
    return load_font_chain(resource_base(), platform_font, size);
}

FontPtr load_ui_font_from(const std::string& base, std::string_view system_font_name, int size) {
    return load_font_chain(
        base, [system_font_name] { return find_system_font(system_font_name); }, size);
}

std::string per_user_data_dir() {
    std::string dir;
    if (char* pref = SDL_GetPrefPath("", "byeorisom")) {
        dir = pref;
        SDL_free(pref);
    }
    return dir;
}

std::string session_log_dir() {
    if constexpr (IS_WEB_PLATFORM) {
        return "/sessions/session_logs";
    }
    if (running_installed()) {
        return get_resource_path("session_logs");
    }
    return (fs::path(BYEORISOM_SOURCE_SHARED_DIR) / "session_logs").string();
}

std::optional<Point> get_touch_pos(const SDL_Event& event, SDL_Surface* screen, HostPage* host) {
    PointerEvent pointer;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        pointer.window_pos = Point{event.button.x, event.button.y};
    } else if (event.type == SDL_FINGERDOWN) {
        pointer.normalized = std::pair{double(event.tfinger.x), double(event.tfinger.y)};
    }
    const int width = screen ? screen->w : 0;
    const int height = screen ? screen->h : 0;
    return get_touch_pos(pointer, width, height, host);
}

void start_media_layer() {
    static constexpr Uint32 SUBSYSTEMS[] = {
        SDL_INIT_TIMER,    SDL_INIT_EVENTS, SDL_INIT_VIDEO,          SDL_INIT_AUDIO,
        SDL_INIT_JOYSTICK, SDL_INIT_HAPTIC, SDL_INIT_GAMECONTROLLER, SDL_INIT_SENSOR};
    for (Uint32 subsystem : SUBSYSTEMS) {
        if (SDL_WasInit(subsystem) == 0) {
            SDL_InitSubSystem(subsystem);
        }
    }
}

std::optional<ScreenSize> read_display_size() {
    start_media_layer();
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0) {
        return std::nullopt;
    }
    return ScreenSize{mode.w, mode.h};
}

}  // namespace byeorisom
