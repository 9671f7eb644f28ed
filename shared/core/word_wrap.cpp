// Greedy word wrapping by a measured width: splitting at Unicode white space and filling
// each line as far as the measure allows. Plain text in, lines out; no media layer.
#include "word_wrap.hpp"

namespace byeorisom {

namespace {

// The length of the UTF-8 sequence at `i` if it is a white-space character, else 0.
std::size_t white_space_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned lead = byte(i);
    if ((lead >= 0x09 && lead <= 0x0D) || (lead >= 0x1C && lead <= 0x20)) {
        return 1;
    }
    if (lead == 0xC2 && (byte(i + 1) == 0x85 || byte(i + 1) == 0xA0)) {
        return 2;  // U+0085, U+00A0
    }
    if (lead == 0xE1 && byte(i + 1) == 0x9A && byte(i + 2) == 0x80) {
        return 3;  // U+1680
    }
    if (lead == 0xE2 && byte(i + 1) == 0x80) {
        const unsigned third = byte(i + 2);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) {
            return 3;  // U+2000..200A, U+2028, U+2029, U+202F
        }
    }
    if (lead == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) == 0x9F) {
        return 3;  // U+205F
    }
    if (lead == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) {
        return 3;  // U+3000 ideographic space
    }
    return 0;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    std::size_t start = std::string_view::npos;
    while (i < text.size()) {
        const std::size_t space = white_space_length(text, i);
        if (space > 0) {
            if (start != std::string_view::npos) {
                words.push_back(text.substr(start, i - start));
                start = std::string_view::npos;
            }
            i += space;
        } else {
            if (start == std::string_view::npos) {
                start = i;
            }
            ++i;
        }
    }
    if (start != std::string_view::npos) {
        words.push_back(text.substr(start));
    }
    return words;
}

}  // namespace

std::vector<std::string> wrap_words(std::string_view text,
                                    const std::function<int(std::string_view)>& measure,
                                    int max_width) {
    const std::vector<std::string_view> words = split_words(text);
    if (words.empty()) {
        return {""};
    }
    std::vector<std::string> lines;
    std::string current(words.front());
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = current + " " + std::string(words[i]);
        if (measure(candidate) <= max_width) {
            current = std::move(candidate);
        } else {
            lines.push_back(std::move(current));
            current = std::string(words[i]);
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

}  // namespace byeorisom
