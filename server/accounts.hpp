// The API's account routes: signing in and out under the sign-in limits, who is signed in,
// a caregiver's own password, and an admin's list of caregivers with their resets,
// disabling and released locks. Every change to an account ends its sessions.
#pragma once

#include <semaphore>
#include <string>

#include "api_support.hpp"
#include "passwords.hpp"
#include "sign_in_limits.hpp"

namespace byeorisom::server {

// What the account routes keep for the server's life: the password rules, the limit on
// password hashes computed at once, and the hash an unknown login is checked against.
class Accounts {
  public:
    explicit Accounts(SignInLimits limits);

    void sign_in(Call& call);
    void sign_out(Call& call);
    void me(Call& call);
    void change_own_password(Call& call);
    void list_caregivers(Call& call);
    void reset_password(Call& call);
    void change_caregiver(Call& call);
    void release_lock(Call& call);

  private:
    // Refuses with 429 while the sign-in limits hold these keys back.
    void _keep_to_limits(Call& call, const SignInKeys& keys);
    bool _password_matches(const std::string& hash, const std::string& password);

    SignInLimits limits_;
    PasswordRules rules_;
    std::counting_semaphore<CONCURRENT_PASSWORD_CHECKS> password_checks_{
        CONCURRENT_PASSWORD_CHECKS};
    std::string dummy_hash_;
};

}  // namespace byeorisom::server
