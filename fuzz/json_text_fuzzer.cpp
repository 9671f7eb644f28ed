// Fuzzes the JSON text the browser build hands to its host page. For any bytes, a string
// comes out as printable ASCII in quotes with well-formed escapes, and valid UTF-8 reads
// back exactly; a whole payload built of such texts is one line of valid JSON whose members
// stand in order and read back to what went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz_check.hpp"
#include "web_payload.hpp"

namespace {

using byeorisom::fuzz::valid_utf8;

// A JSON value as read back: objects keep their members in order; numbers keep their text.
struct Value {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    std::string text;               // a number's text, or a string decoded to UTF-8
    std::vector<Value> items;       // an array's elements, or an object's member values
    std::vector<std::string> keys;  // an object's member names, in order
};

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A strict reader of the game's JSON form: ASCII only, the separators ": " and ", ", and
// only the escapes the game writes (short forms where they exist, lower-case \u otherwise,
// surrogates only in pairs). Any departure aborts with a message.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    Value document() {
        Value value = read_value();
        FUZZ_CHECK(pos_ == text_.size(), "text after the JSON value");
        return value;
    }

  private:
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    char next() {
        FUZZ_CHECK(pos_ < text_.size(), "JSON text ends early");
        return text_[pos_++];
    }
    void expect(std::string_view what) {
        FUZZ_CHECK(text_.substr(pos_, what.size()) == what, "expected a separator or bracket");
        pos_ += what.size();
    }

    Value read_value() {
        Value value;
        const char c = peek();
        if (c == '"') {
            value.kind = Value::Kind::string;
            value.text = read_string();
        } else if (c == '{') {
            value.kind = Value::Kind::object;
            expect("{");
            if (peek() != '}') {
                for (;;) {
                    value.keys.push_back(read_string());
                    expect(": ");
                    value.items.push_back(read_value());
                    if (peek() == '}') {
                        break;
                    }
                    expect(", ");
                }
            }
            expect("}");
        } else if (c == '[') {
            value.kind = Value::Kind::array;
            expect("[");
            if (peek() != ']') {
                for (;;) {
                    value.items.push_back(read_value());
                    if (peek() == ']') {
                        break;
                    }
                    expect(", ");
                }
            }
            expect("]");
        } else if (c == 't' || c == 'f' || c == 'n') {
            const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            expect(word);
            value.kind = c == 'n' ? Value::Kind::null : Value::Kind::boolean;
            value.boolean = c == 't';
        } else {
            value.kind = Value::Kind::number;
            value.text = read_number();
        }
        return value;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::string read_number() {
        const std::size_t start = pos_;
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (peek() >= '0' && peek() <= '9') {
                ++pos_;
            }
            FUZZ_CHECK(pos_ > from, "a number lacks its digits");
            return pos_ - from;
        };
        if (peek() == '-') {
            ++pos_;
        }
        const char lead = peek();
        FUZZ_CHECK(!(digits() > 1 && lead == '0'), "a number with a leading zero");
        if (peek() == '.') {
            ++pos_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') {
                ++pos_;
            }
            digits();
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    unsigned read_hex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = next();
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'),
                       "a \\u escape needs four lower-case hexadecimal digits");
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        return value;
    }

    std::string read_string() {
        FUZZ_CHECK(next() == '"', "a string must start with a quote");
        std::string out;
        for (;;) {
            const char c = next();
            FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "only printable ASCII may stand in a string");
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char kind = next();
            switch (kind) {
                case '"':
                    out += '"';
                    continue;
                case '\\':
                    out += '\\';
                    continue;
                case 'b':
                    out += '\b';
                    continue;
                case 'f':
                    out += '\f';
                    continue;
                case 'n':
                    out += '\n';
                    continue;
                case 'r':
                    out += '\r';
                    continue;
                case 't':
                    out += '\t';
                    continue;
                case 'u':
                    break;
                default:
                    FUZZ_CHECK(false, "an escape the game never writes");
            }
            const unsigned unit = read_hex4();
            FUZZ_CHECK(unit >= 0x7F || (unit < 0x20 && unit != '\b' && unit != '\f' &&
                                        unit != '\n' && unit != '\r' && unit != '\t'),
                       "printable ASCII or a control character with a short form as \\u");
            FUZZ_CHECK(unit < 0xDC00 || unit > 0xDFFF, "a low surrogate without its high one");
            char32_t code = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                expect("\\u");
                const unsigned low = read_hex4();
                FUZZ_CHECK(low >= 0xDC00 && low <= 0xDFFF, "a high surrogate without its low one");
                code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, code);
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

void check_ascii_line(const std::string& json) {
    for (const char c : json) {
        FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "JSON text with a byte outside printable ASCII");
    }
}

// One string alone: well-formed, and valid UTF-8 comes back unchanged.
void check_string(std::string_view text) {
    std::string json;
    byeorisom::append_json_string(json, text);
    check_ascii_line(json);
    FUZZ_CHECK(json.size() >= 2 && json.front() == '"' && json.back() == '"',
               "a string stands in quotes");
    const Value value = Reader(json).document();
    FUZZ_CHECK(value.kind == Value::Kind::string, "a string reads back as a string");
    FUZZ_CHECK(valid_utf8(value.text), "what reads back is valid UTF-8");
    if (valid_utf8(text)) {
        FUZZ_CHECK(value.text == text, "valid UTF-8 reads back unchanged");
    } else {
        FUZZ_CHECK(value.text.find("\xEF\xBF\xBD") != std::string::npos,
                   "broken UTF-8 shows as the replacement character");
    }
}

void check_text_member(const Value& member, const std::string& sent) {
    FUZZ_CHECK(member.kind == Value::Kind::string, "a text member reads back as a string");
    if (valid_utf8(sent)) {
        FUZZ_CHECK(member.text == sent, "a text member reads back unchanged");
    }
}

void check_list_member(const Value& member, const std::vector<std::string>& sent) {
    FUZZ_CHECK(member.kind == Value::Kind::array && member.items.size() == sent.size(),
               "a list member reads back with its length");
    for (std::size_t i = 0; i < sent.size(); ++i) {
        check_text_member(member.items[i], sent[i]);
    }
}

void check_flag_member(const Value& member, bool sent) {
    FUZZ_CHECK(member.kind == Value::Kind::boolean && member.boolean == sent,
               "a flag reads back unchanged");
}

std::vector<std::string> some_texts(FuzzedDataProvider& data) {
    std::vector<std::string> texts(data.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (std::string& text : texts) {
        text = data.ConsumeRandomLengthString(64);
    }
    return texts;
}

// A whole payload from the input: the flags, texts of every field and a few text blocks
// with style values of the three kinds.
byeorisom::StatePayload some_payload(FuzzedDataProvider& data) {
    byeorisom::StatePayload p;
    p.menuVisible = data.ConsumeBool();
    p.hudVisible = data.ConsumeBool();
    p.modalVisible = data.ConsumeBool();
    p.blockPointer = data.ConsumeBool();
    p.leftLines = some_texts(data);
    p.rightLines = some_texts(data);
    p.centerLine = data.ConsumeRandomLengthString(64);
    p.contentBlocks.resize(data.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (byeorisom::WebContentBlock& block : p.contentBlocks) {
        block.x = data.ConsumeIntegral<int>();
        block.y = data.ConsumeIntegral<int>();
        block.w = data.ConsumeIntegral<int>();
        block.h = data.ConsumeIntegral<int>();
        block.text = data.ConsumeRandomLengthString(64);
        const std::size_t styles = data.ConsumeIntegralInRange<std::size_t>(0, 4);
        for (std::size_t i = 0; i < styles; ++i) {
            std::string name = data.ConsumeRandomLengthString(16);
            switch (data.ConsumeIntegralInRange(0, 2)) {
                case 0:
                    block.style.emplace_back(std::move(name), data.ConsumeIntegral<int>());
                    break;
                case 1: {
                    // The game's style reals are finite (font line heights and the like).
                    double real = data.ConsumeFloatingPoint<double>();
                    block.style.emplace_back(std::move(name), std::isfinite(real) ? real : 1.25);
                    break;
                }
                default:
                    block.style.emplace_back(std::move(name), data.ConsumeRandomLengthString(16));
            }
        }
    }
    p.toastText = data.ConsumeRandomLengthString(64);
    byeorisom::DialogRecord& d = p.dialog;
    for (std::string* text : {&d.modalKicker, &d.modalTitle, &d.modalBody}) {
        *text = data.ConsumeRandomLengthString(32);
    }
    d.modalLines = some_texts(data);
    for (std::string* text :
         {&d.primaryAction, &d.primaryLabel, &d.secondaryAction, &d.secondaryLabel}) {
        *text = data.ConsumeRandomLengthString(32);
    }
    return p;
}

void check_payload(const byeorisom::StatePayload& p) {
    const std::string json = byeorisom::payload_json(p);
    check_ascii_line(json);
    const Value root = Reader(json).document();
    static const char* const NAMES[] = {
        "menuVisible",     "hudVisible",    "modalVisible",  "blockPointer",  "leftLines",
        "rightLines",      "centerLine",    "contentBlocks", "toastText",     "modalKicker",
        "modalTitle",      "modalBody",     "modalLines",    "primaryAction", "primaryLabel",
        "secondaryAction", "secondaryLabel"};
    FUZZ_CHECK(root.kind == Value::Kind::object && root.keys.size() == std::size(NAMES),
               "the payload is an object of its seventeen fields");
    for (std::size_t i = 0; i < std::size(NAMES); ++i) {
        FUZZ_CHECK(root.keys[i] == NAMES[i], "the payload's fields stand in order");
    }
    const std::vector<Value>& m = root.items;
    check_flag_member(m[0], p.menuVisible);
    check_flag_member(m[1], p.hudVisible);
    check_flag_member(m[2], p.modalVisible);
    check_flag_member(m[3], p.blockPointer);
    check_list_member(m[4], p.leftLines);
    check_list_member(m[5], p.rightLines);
    check_text_member(m[6], p.centerLine);
    const Value& blocks = m[7];
    FUZZ_CHECK(blocks.kind == Value::Kind::array && blocks.items.size() == p.contentBlocks.size(),
               "every text block is handed over");
    for (std::size_t b = 0; b < p.contentBlocks.size(); ++b) {
        const byeorisom::WebContentBlock& sent = p.contentBlocks[b];
        const Value& block = blocks.items[b];
        FUZZ_CHECK(block.kind == Value::Kind::object && block.keys.size() == 5 + sent.style.size(),
                   "a block holds its place, its text and its style values");
        const int place[] = {sent.x, sent.y, sent.w, sent.h};
        const char* const place_names[] = {"x", "y", "w", "h"};
        for (int i = 0; i < 4; ++i) {
            FUZZ_CHECK(
                block.keys[i] == place_names[i] && block.items[i].text == std::to_string(place[i]),
                "a block's place reads back in order");
        }
        FUZZ_CHECK(block.keys[4] == "text", "a block's text follows its place");
        check_text_member(block.items[4], sent.text);
        for (std::size_t s = 0; s < sent.style.size(); ++s) {
            const std::string& name = block.keys[5 + s];
            const Value& value = block.items[5 + s];
            if (valid_utf8(sent.style[s].first)) {
                FUZZ_CHECK(name == sent.style[s].first, "a style name reads back unchanged");
            }
            const byeorisom::StyleValue& style = sent.style[s].second;
            if (const int* whole = std::get_if<int>(&style)) {
                FUZZ_CHECK(
                    value.kind == Value::Kind::number && value.text == std::to_string(*whole),
                    "a whole style value reads back in decimal");
            } else if (const double* real = std::get_if<double>(&style)) {
                FUZZ_CHECK(value.kind == Value::Kind::number &&
                               std::strtod(value.text.c_str(), nullptr) == *real,
                           "a real style value reads back to the same double");
            } else {
                check_text_member(value, std::get<std::string>(style));
            }
        }
    }
    check_text_member(m[8], p.toastText);
    check_text_member(m[9], p.dialog.modalKicker);
    check_text_member(m[10], p.dialog.modalTitle);
    check_text_member(m[11], p.dialog.modalBody);
    check_list_member(m[12], p.dialog.modalLines);
    check_text_member(m[13], p.dialog.primaryAction);
    check_text_member(m[14], p.dialog.primaryLabel);
    check_text_member(m[15], p.dialog.secondaryAction);
    check_text_member(m[16], p.dialog.secondaryLabel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    check_string(std::string_view(reinterpret_cast<const char*>(bytes), size));
    FuzzedDataProvider data(bytes, size);
    check_payload(some_payload(data));
    return 0;
}
