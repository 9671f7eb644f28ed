// The overlay bridge, the captures and the action words of the browser build.
#include "web_dom_overlay.hpp"

#include <algorithm>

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

std::optional<std::string> BrowserOverlayBridge::consume_setting() {
    if (HostPage* host = _bridge()) {
        return host->consume_setting();
    }
    return std::nullopt;
}

void BrowserOverlayBridge::sync(const StatePayload& payload, const FrameView& view) {
    HostPage* host = _bridge();
    if (host == nullptr) {
        waiting_ = Waiting{payload, view};
        return;
    }
    waiting_.reset();
    auto texts = std::make_pair(payload_json(payload), frame_json(view));
    if (cache_ && *cache_ == texts) {
        return;
    }
    cache_ = std::move(texts);
    host->set_state(cache_->first, cache_->second);
}

void BrowserOverlayBridge::sync_waiting() {
    if (waiting_ && _bridge() != nullptr) {
        const Waiting waiting = std::move(*waiting_);
        sync(waiting.payload, waiting.view);
    }
}

void WebDomOverlay::update(ChoiceGame& game) {
    // Settings first, all that wait (a few at most), so the next action already sees them.
    for (int taken = 0; taken < MAX_SETTINGS_PER_FRAME; ++taken) {
        const std::optional<std::string> setting = bridge_.consume_setting();
        if (!setting) {
            break;
        }
        if (const auto wish = action_for_word(*setting);
            wish &&
            (wish->kind == ActionKind::set_slow_feedback || wish->kind == ActionKind::keys_seen)) {
            game.apply(*wish);
        }
    }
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
    const FrameView& view = last_drawn_->view;
    ++frames_drawn_;
    capture_ = OverlayCapture{};
    game._reset_web_content_blocks();
    game.draw(view);
    bridge_.sync(build_payload(capture_, view.state, game._build_web_content_blocks()), view);
}

void WebDomOverlay::top_bar(const std::vector<std::string>& left_lines,
                            const std::string& center_line,
                            const std::vector<std::string>& right_lines) {
    capture_.hud = HudRecord{left_lines, center_line, right_lines};
}

void WebDomOverlay::feedback(const std::string& text, Color) {
    capture_.toast = text;
}

void WebDomOverlay::level_complete(const std::vector<std::string>& summary_lines,
                                   bool is_last_level) {
    capture_.modal = level_complete_dialog(summary_lines, is_last_level);
}

void WebDomOverlay::game_complete(const std::vector<std::string>& summary_lines) {
    capture_.modal = game_complete_dialog(summary_lines);
}

void WebDomOverlay::license(int) {
    capture_.modal = guide_dialog();
}

ChoiceGame& apply_web_dom_overlay(ChoiceGame& game, std::string_view /*bundle*/) {
    if constexpr (!IS_WEB_PLATFORM) {
        return game;
    }
    auto overlay = std::make_unique<WebDomOverlay>(game.host_page());
    game.ui_renderer.redirect_to(overlay.get());
    game.install_overlay(std::move(overlay));
    return game;
}

void _handle_action(ChoiceGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge) {
    if (!action || action->empty()) {
        return;
    }
    if (const auto wish = action_for_word(*action); wish && game.apply(*wish)) {
        bridge.focus();
    }
}

WebDomOverlay* ChoiceGame::overlay() const {
    return dynamic_cast<WebDomOverlay*>(overlay_.get());
}

}  // namespace byeorisom
