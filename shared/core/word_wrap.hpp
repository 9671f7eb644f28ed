// Greedy word wrapping by a measured width, shared by the family of games. The measure is
// handed in, so the rule is plain text logic; the drawing helpers measure with a font.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace byeorisom {

// Words split at any Unicode white space and joined by single spaces; a line grows while
// its measured width fits. A word is never broken. Always at least one line.
std::vector<std::string> wrap_words(std::string_view text,
                                    const std::function<int(std::string_view)>& measure,
                                    int max_width);

}  // namespace byeorisom
