#include "builtin_font.hpp"

#include <cstddef>

namespace byeorisom {

// Defined in a source file the build generates from
// game/assets/fonts/builtin/NotoSansCJKkr-Bold-subset.otf (cmake/EmbedFile.cmake).
extern const unsigned char builtin_font_data[];
extern const std::size_t builtin_font_data_size;

std::span<const unsigned char> builtin_font_bytes() {
    return {builtin_font_data, builtin_font_data_size};
}

}  // namespace byeorisom
