// Reading a personal medicine list from the caregiver's CSV file and from the page's JSON.
// Both readers accept only the one shape they expect; anything else is refused, never
// guessed at, since the text comes from outside the game.
#include "medicine_sources.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace byeorisom {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// The page's list is a few hundred bytes; anything far larger is not a list.
constexpr std::size_t JSON_MAX_BYTES = 16 * 1024;

std::string line_reason(std::size_t line, std::string_view reason) {
    return std::to_string(line) + "번째 줄: " + std::string(reason);
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// A strict reader of the one JSON shape the page hands over.
class ListJson {
  public:
    explicit ListJson(std::string_view text) : text_(text) {}

    std::optional<std::vector<PersonalMedicine>> read() {
        _skip_space();
        std::vector<PersonalMedicine> list;
        if (_take_word("null")) {
            return _at_end() ? std::optional(list) : std::nullopt;
        }
        if (!_take('[')) {
            return std::nullopt;
        }
        _skip_space();
        if (!_take(']')) {
            do {
                auto medicine = _medicine();
                // More rows than any list may hold cannot be a list; stop reading early.
                if (!medicine || list.size() >= static_cast<std::size_t>(MEDICINE_LIST_MAX)) {
                    return std::nullopt;
                }
                list.push_back(std::move(*medicine));
            } while (_take(','));
            if (!_take(']')) {
                return std::nullopt;
            }
        }
        return _at_end() ? std::optional(list) : std::nullopt;
    }

  private:
    std::optional<PersonalMedicine> _medicine() {
        _skip_space();
        if (!_take('{')) {
            return std::nullopt;
        }
        PersonalMedicine medicine;
        _skip_space();
        if (_take('}')) {
            return medicine;
        }
        do {
            _skip_space();
            auto key = _string();
            _skip_space();
            if (!key || !_take(':')) {
                return std::nullopt;
            }
            _skip_space();
            auto value = _string();
            if (!value) {
                return std::nullopt;
            }
            if (*key == "name") {
                medicine.name = std::move(*value);
            } else if (*key == "time") {
                medicine.time = std::move(*value);
            } else if (*key == "rule") {
                medicine.rule = std::move(*value);
            }
            _skip_space();
        } while (_take(','));
        if (!_take('}')) {
            return std::nullopt;
        }
        _skip_space();
        return medicine;
    }

    std::optional<std::string> _string() {
        if (!_take('"')) {
            return std::nullopt;
        }
        std::string value;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return value;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt;
            }
            if (c != '\\') {
                value += c;
                continue;
            }
            if (at_ >= text_.size()) {
                return std::nullopt;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    value += escaped;
                    break;
                case 'b':
                    value += '\b';
                    break;
                case 'f':
                    value += '\f';
                    break;
                case 'n':
                    value += '\n';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'u':
                    if (!_code_point(value)) {
                        return std::nullopt;
                    }
                    break;
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<char32_t> _hex4() {
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<char32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<char32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<char32_t>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return value;
    }

    // A \u escape (a surrogate pair as one), appended as UTF-8; a lone surrogate fails.
    bool _code_point(std::string& out) {
        auto point = _hex4();
        if (!point || (*point >= 0xDC00 && *point <= 0xDFFF)) {
            return false;
        }
        if (*point >= 0xD800 && *point <= 0xDBFF) {
            if (!_take('\\') || !_take('u')) {
                return false;
            }
            const auto low = _hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                return false;
            }
            point = 0x10000 + ((*point - 0xD800) << 10) + (*low - 0xDC00);
        }
        const char32_t p = *point;
        if (p < 0x80) {
            out += static_cast<char>(p);
        } else if (p < 0x800) {
            out += static_cast<char>(0xC0 | (p >> 6));
            out += static_cast<char>(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            out += static_cast<char>(0xE0 | (p >> 12));
            out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (p >> 18));
            out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (p & 0x3F));
        }
        return true;
    }

    void _skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool _take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool _take_word(std::string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }
    bool _at_end() {
        _skip_space();
        return at_ == text_.size();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

MedicineFile medicines_from_csv(std::string_view text) {
    if (text.starts_with(BYTE_ORDER_MARK)) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    std::vector<PersonalMedicine> list;
    std::vector<std::size_t> line_of_row;
    bool header_seen = false;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (trimmed(line).empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = split_fields(line);
        if (!header_seen) {
            if (fields.size() != 3 || trimmed(fields[0]) != "name" ||
                trimmed(fields[1]) != "time" || trimmed(fields[2]) != "rule") {
                return {{}, line_reason(line_number, "첫 줄은 name,time,rule 이어야 합니다.")};
            }
            header_seen = true;
            continue;
        }
        if (fields.size() != 3) {
            return {
                {},
                line_reason(line_number, "약 이름, 때, 규칙의 세 칸을 쉼표로 나누어 적어 주세요.")};
        }
        list.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
        line_of_row.push_back(line_number);
        // A ninth row already breaks the list; no need to read on.
        if (list.size() > static_cast<std::size_t>(MEDICINE_LIST_MAX)) {
            break;
        }
    }
    if (!header_seen) {
        return {{}, line_reason(1, "첫 줄은 name,time,rule 이어야 합니다.")};
    }
    if (list.empty()) {
        return {
            {},
            line_reason(line_number + 1, "약이 한 줄도 없습니다. 2개에서 8개까지 적어 주세요.")};
    }
    if (const auto fault = medicine_list_fault(list)) {
        const auto row = static_cast<std::size_t>(fault->row);
        // Too few rows: the fault names a row that is not there, the line after the last.
        const std::size_t line =
            row <= line_of_row.size() ? line_of_row[row - 1] : line_of_row.back() + 1;
        return {{}, line_reason(line, fault->reason)};
    }
    return {trimmed_list(list), ""};
}

MedicineFile read_medicine_file(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return {{}, "파일이 아니라 폴더입니다."};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {{}, "파일을 열 수 없습니다."};
    }
    std::string text;
    text.resize(MEDICINE_FILE_MAX_BYTES + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        return {{}, "파일을 읽을 수 없습니다."};
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > MEDICINE_FILE_MAX_BYTES) {
        return {{}, "파일이 너무 큽니다. 약 2개에서 8개만 적어 주세요."};
    }
    return medicines_from_csv(text);
}

std::optional<std::vector<PersonalMedicine>> medicines_from_json(std::string_view text) {
    if (text.size() > JSON_MAX_BYTES) {
        return std::nullopt;
    }
    return ListJson(text).read();
}

}  // namespace byeorisom
