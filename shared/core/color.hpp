// The colour value the media layer draws with and the games' palettes are made of: an RGB
// triple of 0 to 255. A plain value, so palettes and screen logic need no media layer.
#pragma once

#include <cstdint>

namespace byeorisom {

struct Color {
    std::uint8_t r = 0;  // red, 0 to 255
    std::uint8_t g = 0;  // green
    std::uint8_t b = 0;  // blue
    friend constexpr bool operator==(Color, Color) = default;
};

}  // namespace byeorisom
