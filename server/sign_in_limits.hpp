// How failed sign-ins slow guessing without locking the owner out: failures are counted per
// login, per address and per login-and-address pair over a window; the login and the
// address each earn a growing wait before their next try, and only the pair is locked hard
// (the owner signs in from another address). The keys they are stored under are hashes, so
// the table never holds a typed login in the clear.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage.hpp"

namespace byeorisom::server {

struct SignInLimits {
    std::int64_t window_seconds = 15 * 60;   // failures counted over, and a pair locked for
    std::int64_t pair_limit = 5;             // failures of one login from one address: locked
    std::int64_t address_free = 5;           // failures from an address before waits begin
    std::int64_t login_free = 10;            // failures of a login before waits begin
    std::int64_t longest_wait_seconds = 20;  // a few tries a minute at most
};

struct SignInKeys {
    std::string login;
    std::string address;
    std::string pair;
};

SignInKeys sign_in_keys(const std::string& login, const std::string& address);

// What a sign-in attempt may do now.
struct SignInVerdict {
    bool locked = false;            // this login from this address: until the window passes
    std::int64_t wait_seconds = 0;  // > 0: try again after this long
};

// The wait after `failures` failures when `free` come without one: 1, 2, 4 … seconds, at
// most the longest wait.
std::int64_t wait_after(std::int64_t failures, std::int64_t free, const SignInLimits& limits);

SignInVerdict sign_in_verdict(Storage& storage, const SignInKeys& keys, std::int64_t now,
                              const SignInLimits& limits);

// Counts one failure under each key; a known caregiver's pair failure names them and the
// address, so an admin sees the lock.
void count_failure(Storage& storage, const SignInKeys& keys, std::int64_t now,
                   std::optional<std::int64_t> caregiver, const std::string& address);

// Forgets a caregiver's failures under their login and from every address, and the
// failures counted against those addresses.
void release_sign_in(Storage& storage, const Caregiver& caregiver);

}  // namespace byeorisom::server
