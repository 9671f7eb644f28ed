// The game's fixed numbers: palette, state names, frame rate, feedback length, the
// screen size computed once at start-up and the three font sizes that follow from it,
// and the content tables of the medication rules. Needs no media layer: the display
// mode is read by the engine and handed in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "color.hpp"

namespace byeorisom {

// Fixed when the program is built: true only in the browser build (and in the native
// "web flavour" build that tests the browser's branches against a fake host page).
#ifdef BYEORISOM_WEB_FLAVOUR
inline constexpr bool IS_WEB_PLATFORM = true;
#else
inline constexpr bool IS_WEB_PLATFORM = false;
#endif

struct Palette {
    Color WHITE;         // boards, buttons, top bar, toast
    Color BLACK;         // main text (a dark green-grey)
    Color DARK_GRAY;     // secondary text
    Color LIGHT_GRAY;    // unused by this game
    Color BACKGROUND;    // the whole screen, every frame
    Color PANEL;         // unused by this game
    Color PANEL_BORDER;  // outlines of boards, buttons, top bar
    Color SUCCESS;       // correct answer, summary titles
    Color ERROR;         // wrong answer
    Color ACCENT;        // keyboard focus ring
    Color HEADER;        // centre line of the top bar
    Color SOFT_BLUE;     // panel behind a question's study text (a pale green)
};

inline constexpr Palette COLORS{
    {255, 255, 255}, {50, 54, 50},    {108, 116, 110}, {236, 242, 238},
    {248, 252, 249}, {234, 245, 238}, {150, 192, 166}, {66, 162, 105},
    {211, 98, 92},   {250, 189, 92},  {72, 146, 108},  {226, 244, 234},
};

// The six screens of the game; `license` is the game guide screen.
enum class GameState { menu, playing, feedback, level_complete, game_complete, license };

struct GameStateNames {
    std::string_view MENU;
    std::string_view PLAYING;
    std::string_view FEEDBACK;
    std::string_view LEVEL_COMPLETE;
    std::string_view GAME_COMPLETE;
    std::string_view LICENSE;
};

inline constexpr GameStateNames GAME_STATES{"menu",           "playing",       "feedback",
                                            "level_complete", "game_complete", "license"};

std::string_view state_name(GameState state);

inline constexpr int FPS = 60;                // frames per second, at most
inline constexpr int FEEDBACK_DURATION = 72;  // frames the answer toast shows (1.2 s at 60)
// The browser caps the toast at one second's worth of frames.
inline constexpr int FEEDBACK_FRAMES =
    IS_WEB_PLATFORM ? (FEEDBACK_DURATION < FPS ? FEEDBACK_DURATION : FPS) : FEEDBACK_DURATION;

struct ScreenSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
    friend constexpr bool operator==(ScreenSize, ScreenSize) = default;
};

inline constexpr ScreenSize FALLBACK_SCREEN_SIZE{1440, 900};

// The top bar's box: this far in from the screen's left, right and top edges, and this
// high (pixels); the page lays its own top bar over the same box.
inline constexpr int TOP_BAR_MARGIN = 20;
inline constexpr int TOP_BAR_TOP = 16;
inline constexpr int TOP_BAR_HEIGHT = 96;

// On the browser's page, a press this soon after a page button or a screen that came up under
// the finger is the second half of a double tap, kept from what came up (milliseconds).
inline constexpr int DOUBLE_TAP_MS = 700;

// The window size for a display of the given size; no display (it could not be read)
// gives the fallback size. Small displays still get 1100 x 740.
ScreenSize screen_size_for_display(std::optional<ScreenSize> display);

struct FontSizes {
    int large = 0;   // titles
    int medium = 0;  // prompts, options, study lines
    int small = 0;   // hints, top-bar sides, guide lines
};

FontSizes font_sizes_for_height(int screen_height);

// The size and font sizes fixed for the whole run. Computed on first use from the
// display probe the engine installs (the browser build always uses 1440 x 900).
struct DisplayMetrics {
    ScreenSize screen;
    FontSizes fonts;
};

using DisplayProbe = std::optional<ScreenSize> (*)();

// Computes the metrics once, asking `probe` for the display size on the desktop; later
// calls return the same values whatever probe they pass.
const DisplayMetrics& display_metrics(DisplayProbe probe = nullptr);

int SCREEN_WIDTH();
int SCREEN_HEIGHT();
int FONT_SIZE_LARGE();
int FONT_SIZE_MEDIUM();
int FONT_SIZE_SMALL();

// ---- medication rules ----

struct Medicine {
    std::string_view name;
    std::string_view time;
    std::string_view relation;
};

inline constexpr std::array<Medicine, 8> MEDICINES{{
    {"혈압약", "아침", "식후"},
    {"당뇨약", "아침", "식전"},
    {"소화제", "저녁", "식후"},
    {"관절약", "저녁", "식후"},
    {"수면제", "밤", "자기 전"},
    {"비타민", "아침", "식후"},
    {"위장약", "낮", "식전"},
    {"눈 영양제", "저녁", "식후"},
}};

inline constexpr std::array<std::string_view, 4> TIMES{"아침", "낮", "저녁", "밤"};
inline constexpr std::array<std::string_view, 3> RELATIONS{"식전", "식후", "자기 전"};

// ---- the files caregivers read ----

// Names the session file and fills its game column.
inline constexpr std::string_view GAME_SESSION_NAME = "vantel_55_medication_prospective";
// One row per play session, and one row per answer, in the session folder.
inline constexpr std::string_view SESSION_FILE_NAME =
    "vantel_55_medication_prospective_sessions.csv";
inline constexpr std::string_view ANSWER_FILE_NAME = "vantel_55_medication_prospective_answers.csv";
// The answer file's columns in the order the game writes them: the session's start, then
// each answer's values (the game's answer log, the records server and the report read it).
inline constexpr std::array<std::string_view, 9> ANSWER_COLUMNS{
    "session_started_at", "level", "question", "kind", "medicine", "chosen", "answer", "correct",
    "response_ms"};
static_assert(SESSION_FILE_NAME.starts_with(GAME_SESSION_NAME) &&
                  SESSION_FILE_NAME.ends_with("_sessions.csv"),
              "the session file is named <game key>_sessions.csv");

inline constexpr int TOTAL_LEVELS = 20;
inline constexpr int TRIALS_PER_LEVEL = 5;
inline constexpr int OPTION_COUNT = 4;

}  // namespace byeorisom
