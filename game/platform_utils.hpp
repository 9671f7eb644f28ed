// Platform services: which system we run on and its preparation, the banner, where the
// data files are, font lookup with its fallbacks, and pointer positions from SDL events.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "constants.hpp"
#include "host_page.hpp"
#include "media.hpp"

namespace byeorisom {

// The build's platform identifier: "linux", "win32", "darwin", "emscripten", ...
std::string_view platform_identifier();

// "Windows", "macOS", "Linux", or the identifier itself for any other platform.
std::string get_platform(std::string_view identifier = platform_identifier());
bool is_windows(std::string_view identifier = platform_identifier());
bool is_macos(std::string_view identifier = platform_identifier());
bool is_linux(std::string_view identifier = platform_identifier());

// Before the media layer starts: DPI awareness on Windows; on Linux a sound driver
// choice when none is set. Never fails.
void setup_media_environment(std::string_view identifier = platform_identifier());

void print_banner(std::ostream& out);

// Starts every media-layer subsystem on its own, so that a machine without a sound
// device still gets video. Starting what already runs does nothing.
void start_media_layer();

// ---- data files ----

// The folder of the game's data: the installed data folder, or game/ of the source tree.
const std::string& resource_base();
bool running_installed();
std::string get_resource_path(std::string_view relative_path);

// The first font candidate that exists, or nothing.
std::optional<std::string> get_font_path(const std::string& base = resource_base());
std::string get_font_name(std::string_view identifier = platform_identifier());

// A font at `size`; never fails: candidate file, then the system font by name, then the
// font built into the program.
FontPtr load_ui_font(int size);
// The same chain from the font candidates under `base` and the system font of that name.
FontPtr load_ui_font_from(const std::string& base, std::string_view system_font_name, int size);

// The system font of that normalised family name, or null when the system has none
// (the lookup's stand-in fonts of another family do not count).
FontPtr open_system_font(std::string_view normalized_name, int size);
FontPtr open_builtin_font(int size);

// Where the session file goes, and the per-user folder when that cannot be written.
std::string session_log_dir();
std::string per_user_data_dir();

// ---- pointer positions ----

// The surface position of a left-button press or finger-down event, or nothing.
std::optional<Point> get_touch_pos(const SDL_Event& event, SDL_Surface* screen, HostPage* host);

// The display size for the screen-size rule; nothing when it cannot be read.
std::optional<ScreenSize> read_display_size();

}  // namespace byeorisom
