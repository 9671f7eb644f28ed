// Caregivers' passwords checked by libpwquality (its built-in settings, the cracklib
// dictionary Debian ships) after this server's own rules, with the checker's reasons told
// in Korean; temporary passwords from libsodium's random numbers.
#include "passwords.hpp"

#include <pwquality.h>
#include <sodium.h>

#include <algorithm>
#include <array>

namespace byeorisom::server {

namespace {

// No 0/O or 1/l/I: a temporary password is read off the screen and typed by hand.
constexpr std::string_view TEMPORARY_ALPHABET = "abcdefghjkmnpqrstuvwxyz23456789";

std::string checker_reason(int code) {
    switch (code) {
        case PWQ_ERROR_CRACKLIB_CHECK:
        case PWQ_ERROR_BAD_WORDS:
            return "사전에 있는 말이나 너무 단순한 글자 배열(1234, abcd 같은)로 된 비밀번호는 "
                   "쓸 수 없습니다.";
        case PWQ_ERROR_PALINDROME:
        case PWQ_ERROR_MAX_CONSECUTIVE:
        case PWQ_ERROR_MAX_CLASS_REPEAT:
        case PWQ_ERROR_MAX_SEQUENCE:
            return "같은 글자나 이어지는 글자가 반복되는 비밀번호는 쓸 수 없습니다.";
        case PWQ_ERROR_SAME_PASSWORD:
        case PWQ_ERROR_TOO_SIMILAR:
        case PWQ_ERROR_CASE_CHANGES_ONLY:
        case PWQ_ERROR_ROTATED:
            return "지금 비밀번호와 너무 비슷합니다. 다른 비밀번호를 정해 주세요.";
        default:
            return "너무 쉬운 비밀번호입니다. 다른 비밀번호를 정해 주세요.";
    }
}

}  // namespace

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        // U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

std::size_t utf8_characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

struct PasswordRules::Settings {
    pwquality_settings_t* raw = nullptr;
};

PasswordRules::PasswordRules() : settings_(std::make_unique<Settings>()) {
    settings_->raw = pwquality_default_settings();
    if (settings_->raw) {
        // The length rule is ours, in characters; the checker judges what is typed.
        pwquality_set_int_value(settings_->raw, PWQ_SETTING_MIN_LENGTH, 6);
    }
}

PasswordRules::~PasswordRules() {
    if (settings_->raw) {
        pwquality_free_settings(settings_->raw);
    }
}

std::string PasswordRules::problem(std::string_view password, std::string_view old_password) {
    if (has_control_character(password)) {
        return "비밀번호에 줄바꿈이나 제어 문자를 쓸 수 없습니다.";
    }
    const std::size_t characters = utf8_characters(password);
    if (characters < MIN_PASSWORD_CHARACTERS) {
        return "비밀번호는 10자 이상이어야 합니다.";
    }
    if (characters > MAX_PASSWORD_CHARACTERS) {
        return "비밀번호는 128자까지 쓸 수 있습니다.";
    }
    if (std::all_of(password.begin(), password.end(), [](char c) { return c == ' '; })) {
        return "띄어쓰기만으로 된 비밀번호는 쓸 수 없습니다.";
    }
    if (!settings_->raw) {
        return "비밀번호를 검사할 수 없습니다 (메모리 부족).";
    }
    const std::string typed(password);
    const std::string old(old_password);
    int score = 0;
    {
        const std::lock_guard lock(checking_);
        // No detail asked for: only the code is told, and nothing is left to free.
        score = pwquality_check(settings_->raw, typed.c_str(), old.empty() ? nullptr : old.c_str(),
                                nullptr, nullptr);
    }
    return score < 0 ? checker_reason(score) : std::string();
}

std::string PasswordRules::temporary_password() {
    for (;;) {
        std::string password;
        for (int group = 0; group < 4; ++group) {
            if (group > 0) {
                password += '-';
            }
            for (int i = 0; i < 4; ++i) {
                password += TEMPORARY_ALPHABET[randombytes_uniform(
                    static_cast<std::uint32_t>(TEMPORARY_ALPHABET.size()))];
            }
        }
        if (problem(password).empty()) {
            return password;
        }
    }
}

}  // namespace byeorisom::server
