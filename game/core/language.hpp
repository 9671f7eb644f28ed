// Every text the player reads: the title, the subtitle, the game guide and the table of
// short texts looked up by key. One language, Korean.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace byeorisom {

inline constexpr std::string_view GAME_TITLE = "벼리솜";
inline constexpr std::string_view GAME_SUBTITLE = "약을 언제 어떻게 드시는지 기억해 보세요.";

extern const std::array<std::pair<std::string_view, std::string_view>, 21> TRANSLATIONS;
extern const std::string_view LICENSE_TEXT;
// The lines of the guide text that head a section.
extern const std::array<std::string_view, 3> GUIDE_HEADINGS;

class LanguageManager {
  public:
    std::string_view current_language = "ko";

    // The text of `key`; a key that is not in the table comes back unchanged.
    std::string_view get_text(std::string_view key) const;
    std::string_view get_title() const { return GAME_TITLE; }
    std::string_view get_subtitle() const { return GAME_SUBTITLE; }
    std::string_view get_license_text() const { return LICENSE_TEXT; }
    std::string_view get_current_language() const { return "ko"; }
};

}  // namespace byeorisom
