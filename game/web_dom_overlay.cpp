// The overlay bridge, the captures and the action words of the browser build.
#include "web_dom_overlay.hpp"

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

std::optional<std::string> BrowserOverlayBridge::consume_action() {
    if (HostPage* host = _bridge()) {
        return host->consume_action();
    }
    return std::nullopt;
}

void BrowserOverlayBridge::sync(const StatePayload& payload) {
    HostPage* host = _bridge();
    if (host == nullptr) {
        return;
    }
    std::string text = payload_json(payload);
    if (cache_ && *cache_ == text) {
        return;
    }
    cache_ = text;
    host->set_state(text);
}

void WebDomOverlay::update(ChoiceGame& game) {
    _handle_action(game, bridge_.consume_action(), bridge_);
    game.update();
}

void WebDomOverlay::draw(ChoiceGame& game) {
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

void _handle_action(ChoiceGame& game, const std::optional<std::string>& action,
                    BrowserOverlayBridge& bridge) {
    if (!action || action->empty()) {
        return;
    }
    if (const auto wish = action_for_word(*action); wish && game.apply(*wish)) {
        bridge.focus();
    }
}

WebDomOverlay* ChoiceGame::overlay() const { return dynamic_cast<WebDomOverlay*>(overlay_.get()); }

}  // namespace byeorisom
