// The rules a caregiver's login and password are held to: no control characters in either,
// a password of 10 to 128 characters (not bytes) that Debian's password-quality checker
// (libpwquality and its dictionary) does not find weak, and the one-time passwords an
// admin hands out. Hashing the password belongs to secrets.hpp.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace byeorisom::server {

inline constexpr std::size_t MIN_PASSWORD_CHARACTERS = 10;
inline constexpr std::size_t MAX_PASSWORD_CHARACTERS = 128;

// True when the text holds a C0 or C1 control character or DEL (NUL included), or is not
// UTF-8: such a login or password is refused before anything is looked up.
bool has_control_character(std::string_view text);

// Unicode code points in UTF-8 text.
std::size_t utf8_characters(std::string_view text);

// The checker's settings, loaded once; checks run one at a time (the dictionary's reader
// is not safe to share between threads).
class PasswordRules {
  public:
    PasswordRules();
    ~PasswordRules();
    PasswordRules(const PasswordRules&) = delete;
    PasswordRules& operator=(const PasswordRules&) = delete;

    // Why `password` cannot be a new password (Korean), empty when it can. `old_password`
    // (may be empty) is the one it replaces: a new one too like it is refused.
    std::string problem(std::string_view password, std::string_view old_password = {});

    // A one-time password for an admin to hand over: 16 letters and digits in four groups,
    // easy to read aloud, that passes problem().
    std::string temporary_password();

  private:
    struct Settings;
    std::unique_ptr<Settings> settings_;
    std::mutex checking_;
};

}  // namespace byeorisom::server
