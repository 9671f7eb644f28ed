// Names cleaned with utf8proc: composed to NFC, default-ignorable characters (zero-width
// spaces and joiners, direction marks and embeddings, the Hangul filler) dropped, every
// kind of space made one plain space; the key also folds case.
#include "player_names.hpp"

#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace byeorisom::server {

namespace {

struct FreeUtf8proc {
    void operator()(utf8proc_uint8_t* text) const { std::free(text); }
};

// `text` through utf8proc with `options`; nothing when it is not valid UTF-8.
std::optional<std::string> mapped(std::string_view text, int options) {
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &out,
                     static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, FreeUtf8proc> owned(out);
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

struct Cleaned {
    std::string text;
    std::size_t characters = 0;
    std::string problem;
};

// NFC without the invisible characters, spaces collapsed and trimmed.
Cleaned cleaned(std::string_view raw, std::string_view what) {
    Cleaned out;
    const std::optional<std::string> composed = mapped(raw, UTF8PROC_IGNORE);
    if (!composed) {
        out.problem = std::string(what) + "에 읽을 수 없는 글자가 있습니다 (UTF-8이 아님).";
        return out;
    }
    const auto* at = reinterpret_cast<const utf8proc_uint8_t*>(composed->data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(composed->size());
    bool space_pending = false;
    while (left > 0) {
        utf8proc_int32_t code = 0;
        const utf8proc_ssize_t step = utf8proc_iterate(at, left, &code);
        const utf8proc_category_t category = utf8proc_category(code);
        if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_ZL ||
            category == UTF8PROC_CATEGORY_ZP) {
            out.problem = std::string(what) + "에 줄바꿈이나 제어 문자를 쓸 수 없습니다.";
            return out;
        }
        // The blank braille cell draws nothing, as a space does: a name padded with it
        // reads the same as without.
        constexpr utf8proc_int32_t BRAILLE_BLANK = 0x2800;
        if (category == UTF8PROC_CATEGORY_ZS || code == BRAILLE_BLANK) {
            space_pending = !out.text.empty();
        } else {
            if (space_pending) {
                out.text += ' ';
                ++out.characters;
                space_pending = false;
            }
            out.text.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(step));
            ++out.characters;
        }
        at += step;
        left -= step;
    }
    return out;
}

}  // namespace

NameCheck checked_player_name(std::string_view raw) {
    Cleaned name = cleaned(raw, "이름");
    if (!name.problem.empty()) {
        return {{}, name.problem};
    }
    if (name.characters == 0 || name.characters > MAX_PLAYER_NAME_CHARACTERS) {
        return {{}, "이름은 1자에서 100자까지 써 주세요."};
    }
    return {std::move(name.text), {}};
}

NameCheck checked_player_note(std::string_view raw) {
    Cleaned note = cleaned(raw, "메모");
    if (!note.problem.empty()) {
        return {{}, note.problem};
    }
    if (note.characters > MAX_PLAYER_NOTE_CHARACTERS) {
        return {{}, "메모는 40자까지 써 주세요."};
    }
    return {std::move(note.text), {}};
}

NameCheck checked_device_label(std::string_view raw) {
    Cleaned label = cleaned(raw, "기기 이름");
    if (!label.problem.empty()) {
        return {{}, label.problem};
    }
    if (label.characters > MAX_DEVICE_LABEL_CHARACTERS) {
        return {{}, "기기 이름은 40자까지 써 주세요."};
    }
    return {std::move(label.text), {}};
}

std::string name_key(std::string_view cleaned_text) {
    return mapped(cleaned_text, UTF8PROC_IGNORE | UTF8PROC_CASEFOLD).value_or(std::string());
}

std::string same_name_problem(std::int64_t other, bool with_note) {
    const std::string who = "같은 이름" + std::string(with_note ? "과 메모" : "") +
                            "의 어르신이 이미 있습니다 (번호 " + std::to_string(other) + "). ";
    return who + "두 분을 구별할 메모(예: 3반, 1950년생)를 함께 적어 주세요.";
}

}  // namespace byeorisom::server
