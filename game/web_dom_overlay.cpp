// The overlay bridge, the captures and the action words of the browser build.
#include "web_dom_overlay.hpp"

#include <charconv>

#include "choice_engine.hpp"

namespace byeorisom {

HostPage* BrowserOverlayBridge::_bridge() const {
    if constexpr (!IS_WEB_PLATFORM) {
        return nullptr;
    }
    if (host_ == nullptr || !host_->has_bridge()) {
        return nullptr;
    }
    return host_;
}

void BrowserOverlayBridge::focus() {
    if (HostPage* host = _bridge()) {
        host->focus_canvas();
    }
}

void BrowserOverlayBridge::level_finished(int level) {
    if (HostPage* host = _bridge()) {
        host->level_finished(level);
    }
}

std::optional<std::string> BrowserOverlayBridge::consume_action() {
    if (HostPage* host = _bridge()) {
        return host->consume_action();
    }
    return std::nullopt;
}

void BrowserOverlayBridge::sync(const StatePayload& payload) {
    HostPage* host = _bridge();
    if (host == nullptr) {
        waiting_ = payload;
        return;
    }
    waiting_.reset();
    std::string text = payload_json(payload);
    if (cache_ && *cache_ == text) {
        return;
    }
    cache_ = text;
    host->set_state(text);
}

void BrowserOverlayBridge::sync_waiting() {
    if (waiting_ && _bridge() != nullptr) {
        const StatePayload payload = std::move(*waiting_);
        sync(payload);
    }
}

void WebDomOverlay::update(ChoiceGame& game) {
    _handle_action(game, bridge_.consume_action(), bridge_);
    game.update();
    _report_finished_level(game);
}

void WebDomOverlay::_report_finished_level(const ChoiceGame& game) {
    const bool finished =
        game.state == GameState::level_complete || game.state == GameState::game_complete;
    if (finished && last_update_state_ != game.state) {
        bridge_.level_finished(game.level_manager.current_level + 1);
    }
    last_update_state_ = game.state;
}

void WebDomOverlay::draw(ChoiceGame& game) {
    FrameKey key = frame_key(game);
    if (!draw_every_frame_ && last_drawn_ && *last_drawn_ == key) {
        bridge_.sync_waiting();
        return;
    }
    last_drawn_ = std::move(key);
    ++frames_drawn_;
    capture_ = OverlayCapture{};
    game._reset_web_content_blocks();
    game.draw();
    bridge_.sync(build_payload(capture_, game.state, game._build_web_content_blocks()));
}

void WebDomOverlay::top_bar(const std::vector<std::string>& left_lines,
                            const std::string& center_line,
                            const std::vector<std::string>& right_lines) {
    capture_.hud = HudRecord{left_lines, center_line, right_lines};
}

void WebDomOverlay::feedback(const std::string& text, Color) { capture_.toast = text; }

void WebDomOverlay::level_complete(const std::vector<std::string>& summary_lines,
                                   bool is_last_level) {
    capture_.modal = level_complete_dialog(summary_lines, is_last_level);
}

void WebDomOverlay::game_complete(const std::vector<std::string>& summary_lines) {
    capture_.modal = game_complete_dialog(summary_lines);
}

void WebDomOverlay::license(int) { capture_.modal = guide_dialog(); }

ChoiceGame& apply_web_dom_overlay(ChoiceGame& game, std::string_view /*bundle*/) {
    if constexpr (!IS_WEB_PLATFORM) {
        return game;
    }
    auto overlay = std::make_unique<WebDomOverlay>(game.host_page());
    game.ui_renderer.redirect_to(overlay.get());
    game.install_overlay(std::move(overlay));
    return game;
}

std::optional<int> _action_number(std::string_view word, std::string_view name) {
    if (word.size() <= name.size() + 1 || word.substr(0, name.size()) != name ||
        word[name.size()] != ':') {
        return std::nullopt;
    }
    const std::string_view digits = word.substr(name.size() + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits[0] == '-' ||
        digits[0] == '+') {
        return std::nullopt;
    }
    return value;
}

void _handle_action(ChoiceGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge) {
    if (!action || action->empty()) {
        return;
    }
    const std::string& word = *action;
    const bool answering =
        game.state == GameState::playing && !game.level_study_active() && !game.study_phase;
    const std::optional<int> chosen = _action_number(word, "choose");
    const std::optional<int> from_level = _action_number(word, "continue");
    if (word == "start" && game.state == GameState::menu) {
        _reset_start_fields(game);
        game.start_level(0);
    } else if (from_level && game.state == GameState::menu && *from_level >= 1 &&
               *from_level <= game.level_manager.get_total_levels()) {
        // A new game from a later level: its scores count from there.
        _reset_start_fields(game);
        game.start_level(*from_level - 1);
    } else if (word == "guide" && game.state == GameState::menu) {
        game.state = GameState::license;
    } else if (word == "stop" &&
               (game.state == GameState::playing || game.state == GameState::feedback)) {
        // As Escape does.
        game._finish_session("stopped");
        game.state = GameState::menu;
    } else if (chosen && answering && *chosen < static_cast<int>(game.option_rects.size())) {
        // As a press on that answer does.
        game._handle_choice(*chosen);
    } else if (word == "next" && game.state == GameState::level_complete) {
        _advance_level(game);
    } else if (word == "menu" &&
               (game.state == GameState::level_complete || game.state == GameState::game_complete ||
                game.state == GameState::license)) {
        _go_menu(game);
    } else {
        return;
    }
    bridge.focus();
}

void _reset_start_fields(ChoiceGame& game) {
    game.total_score = 0;
    game.total_trials = 0;
    game.license_scroll_offset = 0;
    game.summary_lines.clear();
    game.feedback_text.clear();
    game.feedback_timer = 0;
}

void _go_menu(ChoiceGame& game) {
    if (game.state != GameState::menu && game.state != GameState::game_complete) {
        game._finish_session("stopped");
    }
    game.license_scroll_offset = 0;
    game.feedback_text.clear();
    game.feedback_timer = 0;
    game.summary_lines.clear();
    game.state = GameState::menu;
}

bool _safe_is_last(const ChoiceGame& game) { return game.level_manager.is_last_level(); }

void _advance_level(ChoiceGame& game) {
    if (_safe_is_last(game)) {
        game.state = GameState::game_complete;
        game._finish_session("completed");
        return;
    }
    game.level_manager.next_level();
    game.start_level(game.level_manager.current_level);
}

}  // namespace byeorisom
