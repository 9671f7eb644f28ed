// The game flow: the screens and their fields, and the one set of rules by which input
// moves between them. Every key, press, wheel turn and page button reaches the flow as an
// `Action`; `apply` decides what it does in the current state. No media layer: the engine
// turns SDL events into actions at its edge, the browser overlay turns the page's words.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constants.hpp"
#include "keyboard_nav.hpp"
#include "language.hpp"
#include "levels.hpp"
#include "rect.hpp"
#include "shared_session_logger.hpp"

namespace byeorisom {

// What the player asked for, whatever the device.
enum class ActionKind {
    go_on,       // Space, Return, a press, or a page button that moves forward
    back,        // Escape, or the page's menu button
    stop,        // the page's 그만하기 button: ends the game as Escape does, during play only
    guide,       // the I key: the game guide from the menu
    move_focus,  // an arrow key among the option buttons
    choose,      // pick the option with this index
    scroll,      // the mouse wheel on the guide screen
    // Settings the page hands over, in any state; no step of play.
    set_slow_feedback,  // 천천히 보기 on (`option` 1) or off (0) for the player now playing
    keys_seen,          // the page is being used by keyboard: the answers' ring shows from now
};

// Where an action came from: the same wish has its own rules per source (a press leaves the
// guide, a key does not; a page button counts only on the screen that shows it).
enum class InputSource { key, pointer, page };

struct Action {
    ActionKind kind = ActionKind::go_on;
    InputSource source = InputSource::key;
    ArrowKey arrow = ArrowKey::left;  // move_focus: which way
    int option = 0;                   // choose: the option's index
    int wheel_steps = 0;              // scroll: positive when the wheel turns away from the user
    std::optional<Point> at;          // go_on by a pointer: where it pressed
    // go_on from the page's start buttons, which sit on the menu only: the 0-based level
    // the new game begins at. Empty for the level-complete dialog's "next".
    std::optional<int> new_game_level;
    // go_on from the study screens' own button (the page's layout for a phone held
    // upright): counts on a study screen only, so a late press never answers a question.
    bool from_study_button = false;
};

// An action of this kind from this source, every other field at its default.
constexpr Action action_of(ActionKind kind, InputSource source = InputSource::key) {
    Action action;
    action.kind = kind;
    action.source = source;
    return action;
}

// The page's action words as actions; an unknown word gives none. The words: "start" (the
// menu's button), "continue:<level>" (the menu's 이어서 하기, 1-based level), "next" (the
// level-complete dialog's), "menu" (on the dialogs and the guide), "guide" (the menu's
// 게임 안내), "stop" (the top bar's 그만하기, once confirmed), "studied" (the study
// screens' 다 외웠어요 on a phone held upright) and "choose:<answer>" (an answer button as
// a screen reader or a phone's upright layout presses it, 0-based). Two more set, in any
// state: "slow:1" / "slow:0" (천천히 보기 on or off) and "keys" (a key was pressed on the
// page).
std::optional<Action> action_for_word(std::string_view word);

struct FlowSettings {
    std::string_view SESSION_NAME;  // names the session file and fills its game column
    int OPTION_COLUMNS = 2;         // columns of option buttons
};

class GameFlow {
  public:
    // `monotonic_ms` times the answers for the answer log; empty: the steady clock.
    GameFlow(const FlowSettings& settings, std::uint32_t seed, SessionLoggerOptions logger_options,
             std::function<std::int64_t()> monotonic_ms = {});
    virtual ~GameFlow() = default;
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    // Carries out the action if it applies to the current state; false when it was dropped
    // (input that does not fit the screen is ignored, and not kept for later).
    bool apply(const Action& action);
    // One frame's countdown of the answer toast.
    void update();
    // 천천히 보기: the toast has shown its usual time and now waits for the player's 다음
    // (a press, Space or Return, or the page's button).
    bool toast_waits() const;

    void start_level(int level_index);
    void _finish_session(const std::string& status);
    bool level_study_active() const;
    // Playing and neither memorising the level's medicines nor reading a question's panel.
    bool answering() const;
    // What a way to the menu or into a new game leaves of the last screens (the answer's
    // toast, the level summary, the guide's scroll): a key or a press on the desktop lets
    // the toast run out and keeps the guide where it was; the page's buttons start clean.
    enum class Leftovers { keep, clear };
    // A new game from `first_level` (0-based) with the totals back at 0.
    void _start_new_game(int first_level = 0, Leftovers leftovers = Leftovers::keep);
    // The screens call this on every frame that shows a question ready to answer; the
    // first such frame starts the answer's response time.
    void _note_question_shown();
    // Back to the menu from wherever the game is: an open session ends as stopped. Every
    // way back (Escape, a press on the guide or the final summary, the page's menu and stop
    // buttons, a page the browser brings back after leaving it) is this one step.
    void _go_menu(Leftovers leftovers = Leftovers::clear);

    // ---- owned objects ----
    LanguageManager language_manager;
    LevelManager level_manager;

    // ---- game-flow fields ----
    GameState state = GameState::menu;
    int feedback_timer = 0;
    std::string feedback_text;
    Color feedback_color = COLORS.SUCCESS;
    std::vector<Rect> option_rects;
    int keyboard_focus_index = 0;
    std::vector<std::string> summary_lines;
    int license_scroll_offset = 0;
    int total_score = 0;
    int total_trials = 0;
    // An answer has been judged and waits for its toast to end.
    bool pending_advance = false;
    // The option judged for the question on screen and whether it was right; -1 before
    // an answer.
    int chosen_option = -1;
    bool chosen_correct = false;
    bool study_phase = false;
    std::vector<StudyScreen> study_screens;
    int study_index = 0;
    Rect board_rect;
    Rect prompt_rect;

    SessionLogger session_logger;
    bool session_active = false;

    // 천천히 보기: after its usual time the answer's toast stays until the player moves on.
    // Off, the toast keeps its fixed number of frames.
    bool slow_feedback = false;
    // A key has been pressed: the answers' keyboard ring is for someone using keys.
    bool keys_seen = false;

  protected:
    bool _go_on(const Action& action);
    bool _back(const Action& action);
    void _go_next_level();
    void _prepare_trial();
    void _advance_study();
    void _set_feedback(std::string_view message_key, Color color);
    void _handle_choice(int option_index);
    void _advance_after_feedback();
    void _ensure_session_started();
    void _layout(int option_count);
    // Called as every new game begins, before its first level is built: where a host that
    // keeps the player's medicine list hands the current one to the level manager.
    virtual void _choose_medicines() {}

  private:
    // The toast, the level summary and the guide's scroll: what one screen leaves behind.
    void _clear_leftovers();
    void _log_answer(const Trial& trial, const LevelInfo& info, int option_index, bool correct);

    int option_columns_;
    std::function<std::int64_t()> monotonic_ms_;
    // When the current question was first drawn ready to answer, for the answer log.
    std::optional<std::int64_t> question_shown_ms_;
};

}  // namespace byeorisom
