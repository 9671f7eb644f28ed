// The state the browser build hands to its host page every frame: the menu flag, the
// top bar's lines, the toast, at most one dialog, and the positioned text blocks of the
// play screens; and the one-line JSON text it travels in (ASCII only). Beside it goes the
// typed frame: which screen, toast and dialog show, as names rather than texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "constants.hpp"
#include "frame_view.hpp"
#include "rect.hpp"

namespace byeorisom {

// A style value of a text block: a whole number, a real, or a text (colours).
using StyleValue = std::variant<int, double, std::string>;

// One positioned, styled text block, shown by the page over the canvas.
struct WebContentBlock {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    std::vector<std::pair<std::string, StyleValue>> style;  // in the order passed
    friend bool operator==(const WebContentBlock&, const WebContentBlock&) = default;
};

// "#323632" for (50, 54, 50).
std::string _css_color(Color color);

struct HudRecord {
    std::vector<std::string> left_lines;
    std::string center_line;
    std::vector<std::string> right_lines;
};

struct DialogRecord {
    std::string modalKicker;
    std::string modalTitle;
    std::string modalBody;
    std::vector<std::string> modalLines;
    std::string primaryAction;
    std::string primaryLabel;
    std::string secondaryAction;
    std::string secondaryLabel;
};

// The small heading over each dialog; the page tells the dialogs apart by it.
inline constexpr std::string_view LEVEL_COMPLETE_KICKER = "ROUND CLEAR";
inline constexpr std::string_view GAME_COMPLETE_KICKER = "COMPLETE";
inline constexpr std::string_view GUIDE_KICKER = "GUIDE";

DialogRecord level_complete_dialog(std::vector<std::string> lines, bool is_last_level);
DialogRecord game_complete_dialog(std::vector<std::string> lines);
DialogRecord guide_dialog();

// What the redirected screen-level drawing captured during one frame's draw.
struct OverlayCapture {
    std::optional<HudRecord> hud;
    std::string toast;
    std::optional<DialogRecord> modal;
};

struct StatePayload {
    bool menuVisible = false;
    bool hudVisible = false;
    bool modalVisible = false;
    bool blockPointer = false;
    std::vector<std::string> leftLines;
    std::vector<std::string> rightLines;
    std::string centerLine;
    std::vector<WebContentBlock> contentBlocks;
    std::string toastText;
    DialogRecord dialog;  // all empty without a dialog
};

// True in `playing` and `feedback`, where the top bar and the text blocks show.
bool is_active_state(GameState state);

// The frame's blocks are passed on only in an active state.
StatePayload build_payload(const OverlayCapture& capture, GameState state,
                           const std::vector<WebContentBlock>& frame_blocks);

std::string payload_json(const StatePayload& payload);

// The typed frame, one line of JSON the page reads instead of telling screens apart by
// their texts:
//   {"screen": <screen_kind_name>, "toastKind": "good" | "bad" | null,
//    "dialogKind": "level_complete" | "game_complete" | "guide" | null,
//    "question": n, "questionCount": n, "level": n, "levelCount": n, "chosenOption": i | -1,
//    "ringedOption": i | -1, "correctOption": i | -1, "ringShown": bool, "toastWaits": bool}
// with the view's numbers (0 where a screen has none; "chosenOption" the answer judged and
// "correctOption" the right one, in feedback; "ringShown" once a key was pressed;
// "toastWaits" while the toast waits for 다음).
std::string frame_json(const FrameView& view);

// JSON text pieces: strings in ASCII with lower-case \u escapes (invalid UTF-8 becomes
// U+FFFD), reals in their shortest round-trip form.
void append_json_string(std::string& out, std::string_view text);
std::string json_real(double value);

}  // namespace byeorisom
