// A resident's name and note as a centre keeps them: cleaned the one way the command line
// and the API both use (Unicode NFC, invisible and direction characters removed, spaces
// made plain), checked against the same limits, and compared by a key that ignores what a
// reader cannot see, so two residents never show as identical buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace byeorisom::server {

inline constexpr std::size_t MAX_PLAYER_NAME_CHARACTERS = 100;
inline constexpr std::size_t MAX_PLAYER_NOTE_CHARACTERS = 40;
inline constexpr std::size_t MAX_DEVICE_LABEL_CHARACTERS = 40;

// A cleaned value, or the Korean reason it is refused (then `value` is empty).
struct NameCheck {
    std::string value;
    std::string problem;
};

// A name: 1 to 100 characters once cleaned, no line breaks or control characters.
NameCheck checked_player_name(std::string_view raw);
// A note beside the name (for example 3반, or a birth year): empty, or up to 40 characters.
NameCheck checked_player_note(std::string_view raw);

// A device's label (for example 1층 태블릿 2): empty, or up to 40 characters.
NameCheck checked_device_label(std::string_view raw);

// What two cleaned names (or notes) are compared by: equal keys read the same.
std::string name_key(std::string_view cleaned);

// The refusal when a resident already has this name and note.
std::string same_name_problem(std::int64_t other, bool with_note);

}  // namespace byeorisom::server
