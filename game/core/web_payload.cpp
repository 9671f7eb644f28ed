// The state payload, its dialogs' fixed texts and its JSON text form.
#include "web_payload.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace byeorisom {

std::string _css_color(Color color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

DialogRecord level_complete_dialog(std::vector<std::string> lines, bool is_last_level) {
    return {std::string(LEVEL_COMPLETE_KICKER),
            is_last_level ? "마지막 단계를 마쳤습니다" : "단계를 마쳤습니다",
            is_last_level ? "버튼이나 스페이스바로 마무리 화면으로 넘어갑니다."
                          : "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.",
            std::move(lines),
            "next",
            is_last_level ? "마무리 보기" : "다음 단계",
            "menu",
            "메인으로"};
}

DialogRecord game_complete_dialog(std::vector<std::string> lines) {
    return {std::string(GAME_COMPLETE_KICKER),
            "모든 단계를 마쳤습니다",
            "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.",
            std::move(lines),
            "menu",
            "메인으로",
            "",
            ""};
}

DialogRecord guide_dialog() {
    return {std::string(GUIDE_KICKER),
            "게임 안내",
            "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.",
            {},
            "menu",
            "메인으로",
            "",
            ""};
}

bool is_active_state(GameState state) {
    return state == GameState::playing || state == GameState::feedback;
}

StatePayload build_payload(const OverlayCapture& capture, GameState state,
                           const std::vector<WebContentBlock>& frame_blocks) {
    const bool active = is_active_state(state);
    std::optional<DialogRecord> modal = capture.modal;
    if (!modal) {
        // The draw step always captures the matching dialog; these only guard.
        if (state == GameState::license) {
            modal = guide_dialog();
        } else if (state == GameState::game_complete) {
            modal = game_complete_dialog({});
        } else if (state == GameState::level_complete) {
            modal = level_complete_dialog({}, false);
        }
    }
    const HudRecord hud = capture.hud.value_or(HudRecord{});

    StatePayload payload;
    payload.menuVisible = state == GameState::menu;
    payload.hudVisible = active;
    payload.modalVisible = modal.has_value();
    payload.blockPointer = state == GameState::menu || modal.has_value();
    payload.leftLines = hud.left_lines;
    payload.rightLines = hud.right_lines;
    payload.centerLine = hud.center_line;
    if (active) {
        payload.contentBlocks = frame_blocks;
        payload.toastText = capture.toast;
    }
    if (modal) {
        payload.dialog = *modal;
    }
    return payload;
}

namespace {

// One code point from UTF-8 at `i`, advancing `i`; U+FFFD for a malformed sequence
// (one byte consumed), so any input gives valid text.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

void append_u_escape(std::string& out, unsigned unit) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", unit & 0xFFFFu);
    out += text;
}

void append_json_list(std::string& out, const std::vector<std::string>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        append_json_string(out, items[i]);
    }
    out += ']';
}

void append_style_value(std::string& out, const StyleValue& value) {
    if (const int* whole = std::get_if<int>(&value)) {
        out += std::to_string(*whole);
    } else if (const double* real = std::get_if<double>(&value)) {
        out += json_real(*real);
    } else {
        append_json_string(out, std::get<std::string>(value));
    }
}

void append_block(std::string& out, const WebContentBlock& block) {
    out += "{\"x\": " + std::to_string(block.x) + ", \"y\": " + std::to_string(block.y) +
           ", \"w\": " + std::to_string(block.w) + ", \"h\": " + std::to_string(block.h) +
           ", \"text\": ";
    append_json_string(out, block.text);
    for (const auto& [name, value] : block.style) {
        out += ", ";
        append_json_string(out, name);
        out += ": ";
        append_style_value(out, value);
    }
    out += '}';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t code = next_code_point(text, i);
        switch (code) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
        } else if (code >= 0x10000) {
            const char32_t offset = code - 0x10000;
            append_u_escape(out, 0xD800 + (offset >> 10));
            append_u_escape(out, 0xDC00 + (offset & 0x3FF));
        } else {
            append_u_escape(out, code);
        }
    }
    out += '"';
}

std::string json_real(double value) {
    // The shortest text that reads back to the same double, as to_chars would give.
    char text[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string frame_json(const FrameView& view) {
    const auto name_or_null = [](std::string_view name) {
        return name.empty() ? std::string("null") : "\"" + std::string(name) + "\"";
    };
    std::string_view dialog;
    if (view.screen == ScreenKind::level_complete || view.screen == ScreenKind::game_complete ||
        view.screen == ScreenKind::guide) {
        dialog = screen_kind_name(view.screen);
    }
    std::string out = "{\"screen\": \"";
    out += screen_kind_name(view.screen);
    out += "\", \"toastKind\": ";
    out += name_or_null(view.toast ? (view.toast_good ? "good" : "bad") : "");
    out += ", \"dialogKind\": ";
    out += name_or_null(dialog);
    out += ", \"question\": " + std::to_string(view.question);
    out += ", \"questionCount\": " + std::to_string(view.question_count);
    out += ", \"level\": " + std::to_string(view.level);
    out += ", \"levelCount\": " + std::to_string(view.level_count);
    out += ", \"chosenOption\": " + std::to_string(view.chosen_option);
    // The answer carrying the keyboard's ring while a question waits, so the page can say
    // it aloud; -1 elsewhere.
    const bool ringed = view.screen == ScreenKind::question && !view.options.empty();
    out += ", \"ringedOption\": " + std::to_string(ringed ? view.focus_index : -1);
    // The right answer, for the page to say after a wrong one; whether the ring is shown
    // (a key was pressed); whether the toast waits for 다음 (천천히 보기).
    out += ", \"correctOption\": " + std::to_string(view.correct_option);
    out += ", \"ringShown\": ";
    out += view.keys_seen ? "true" : "false";
    out += ", \"toastWaits\": ";
    out += view.toast_waits ? "true" : "false";
    out += '}';
    return out;
}

std::string payload_json(const StatePayload& p) {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    std::string out;
    out.reserve(1024);
    out += "{\"menuVisible\": ";
    out += flag(p.menuVisible);
    out += ", \"hudVisible\": ";
    out += flag(p.hudVisible);
    out += ", \"modalVisible\": ";
    out += flag(p.modalVisible);
    out += ", \"blockPointer\": ";
    out += flag(p.blockPointer);
    out += ", \"leftLines\": ";
    append_json_list(out, p.leftLines);
    out += ", \"rightLines\": ";
    append_json_list(out, p.rightLines);
    out += ", \"centerLine\": ";
    append_json_string(out, p.centerLine);
    out += ", \"contentBlocks\": [";
    for (std::size_t i = 0; i < p.contentBlocks.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        append_block(out, p.contentBlocks[i]);
    }
    out += "], \"toastText\": ";
    append_json_string(out, p.toastText);
    const DialogRecord& d = p.dialog;
    const auto append_text = [&out](const char* name, const std::string& value) {
        out += ", \"";
        out += name;
        out += "\": ";
        append_json_string(out, value);
    };
    append_text("modalKicker", d.modalKicker);
    append_text("modalTitle", d.modalTitle);
    append_text("modalBody", d.modalBody);
    out += ", \"modalLines\": ";
    append_json_list(out, d.modalLines);
    append_text("primaryAction", d.primaryAction);
    append_text("primaryLabel", d.primaryLabel);
    append_text("secondaryAction", d.secondaryAction);
    append_text("secondaryLabel", d.secondaryLabel);
    out += '}';
    return out;
}

}  // namespace byeorisom
