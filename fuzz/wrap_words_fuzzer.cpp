// Fuzzes the greedy word wrapping with any text (valid UTF-8 or not), a stand-in measure
// (bytes times a width per byte) and any width limit: always at least one line, no empty
// line unless it is the only one, the words come out whole and in order, and each line is
// as full as the limit allows.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "word_wrap.hpp"

namespace {

// White space as the wrapping counts it: the ASCII controls and separators, and Unicode's
// spaces, line and paragraph separators.
bool is_white_space(char32_t code) {
    return (code >= 0x09 && code <= 0x0D) || (code >= 0x1C && code <= 0x20) || code == 0x85 ||
           code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 ||
           code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

// The words of a text: runs of anything that is not a well-formed white-space character.
// A broken byte belongs to the word around it.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = byeorisom::fuzz::utf8_sequence(text, i, code);
        if (length > 0 && is_white_space(code)) {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
            i += length;
        } else {
            word += text[i];
            ++i;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> split_at_spaces(const std::string& line) {
    std::vector<std::string> parts(1);
    for (const char c : line) {
        if (c == ' ') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const int width_per_byte = data.ConsumeIntegralInRange(0, 40);
    const int max_width = data.ConsumeIntegral<int>();
    const std::string text = data.ConsumeRemainingBytesAsString();
    const auto measure = [width_per_byte](std::string_view line) {
        return static_cast<int>(line.size()) * width_per_byte;
    };

    const std::vector<std::string> lines = byeorisom::wrap_words(text, measure, max_width);
    const std::vector<std::string> expected = words_of(text);

    FUZZ_CHECK(!lines.empty(), "at least one line");
    if (expected.empty()) {
        FUZZ_CHECK(lines.size() == 1 && lines[0].empty(), "no words give a single empty line");
        return 0;
    }
    std::vector<std::string> got;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(!lines[i].empty(), "no empty line among words");
        const std::vector<std::string> parts = split_at_spaces(lines[i]);
        for (const std::string& part : parts) {
            FUZZ_CHECK(!part.empty(), "words are joined by exactly one space");
            got.push_back(part);
        }
        // A line of several words fits; a word is never broken, so one alone may not.
        FUZZ_CHECK(parts.size() == 1 || measure(lines[i]) <= max_width,
                   "a line of several words fits the limit");
        // Greedy: the next line's first word did not fit on this one.
        if (i + 1 < lines.size()) {
            const std::string candidate = lines[i] + " " + split_at_spaces(lines[i + 1]).front();
            FUZZ_CHECK(measure(candidate) > max_width, "a word moved on although it fitted");
        }
    }
    FUZZ_CHECK(got == expected, "the lines hold the text's words, whole and in order");
    return 0;
}
