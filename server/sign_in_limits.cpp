// The sign-in limits' arithmetic over the failure counts Storage keeps.
#include "sign_in_limits.hpp"

#include <algorithm>

#include "secrets.hpp"

namespace byeorisom::server {

// Each text starts with its own kind before hashing, so a login and an address that happen to be
// spelled alike still get different keys and separate counts.
SignInKeys sign_in_keys(const std::string& login, const std::string& address) {
    return {token_hash("login:" + login), token_hash("address:" + address),
            // The length keeps "a" + "b:c" apart from "a:b" + "c".
            token_hash("pair:" + std::to_string(login.size()) + ":" + login + ":" + address)};
}

// The wait starts at the failure that reaches free. With free 5 and a longest wait of 20: 4
// failures give 0, 5 give 1, 6 give 2, 9 give 16, and 10 give 32 cut to 20.
std::int64_t wait_after(std::int64_t failures, std::int64_t free, const SignInLimits& limits) {
    if (failures < free) {
        return 0;
    }
    // The bound of 30 keeps the shift well inside 64 bits however many failures are counted.
    const std::int64_t doublings = std::min<std::int64_t>(failures - free, 30);
    return std::min<std::int64_t>(std::int64_t{1} << doublings, limits.longest_wait_seconds);
}

SignInVerdict sign_in_verdict(Storage& storage, const SignInKeys& keys, std::int64_t now,
                              const SignInLimits& limits) {
    const std::int64_t since = now - limits.window_seconds;
    SignInVerdict verdict;
    // The lock is decided first and returns with wait_seconds still 0, so a caller has to look at
    // locked before reading a zero wait as permission.
    if (storage.failures(keys.pair, since).count >= limits.pair_limit) {
        verdict.locked = true;
        return verdict;
    }
    for (const auto& [key, free] :
         {std::pair{keys.login, limits.login_free}, std::pair{keys.address, limits.address_free}}) {
        const FailureCount failures = storage.failures(key, since);
        // The wait runs from the latest failure, not from now: with the latest at 100 and a wait
        // of 2, a try at 101 has 1 second left. The longer of the login's and the address's waits
        // wins, and a ready time already past adds nothing to the starting 0.
        const std::int64_t ready = failures.latest + wait_after(failures.count, free, limits);
        verdict.wait_seconds = std::max(verdict.wait_seconds, ready - now);
    }
    verdict.wait_seconds = std::max<std::int64_t>(verdict.wait_seconds, 0);
    return verdict;
}

void count_failure(Storage& storage, const SignInKeys& keys, std::int64_t now,
                   std::optional<std::int64_t> caregiver, const std::string& address) {
    storage.add_failure(keys.login, now);
    storage.add_failure(keys.address, now);
    storage.add_failure(keys.pair, now, caregiver, address);
}

// The login key does not depend on the address, so an empty one serves here. The locks supply the
// addresses to clear, which is why they are read before release_sign_in_locks runs.
void release_sign_in(Storage& storage, const Caregiver& caregiver) {
    storage.clear_failures(sign_in_keys(caregiver.login, "").login);
    // The addresses it failed from wait no more either: the owner is let in there at once.
    for (const SignInLock& lock : storage.sign_in_locks(0, 1)) {
        if (lock.caregiver.id == caregiver.id) {
            storage.clear_failures(sign_in_keys(caregiver.login, lock.address).address);
        }
    }
    storage.release_sign_in_locks(caregiver.id);
}

}  // namespace byeorisom::server
