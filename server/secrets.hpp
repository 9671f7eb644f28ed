// The server's secrets through libsodium: Argon2id password hashes, random device tokens,
// session ids and pairing codes, the hashes they are stored as, and constant-time compares.
// Nothing here keeps a secret; callers store only the hashes.
#pragma once

#include <string>
#include <string_view>

namespace byeorisom::server {

// Initialises libsodium; false when the system cannot give random numbers.
bool secrets_ready();

// An Argon2id hash in libsodium's text form (algorithm, costs and salt included).
std::string password_hash(std::string_view password);
// True when `password` matches `hash`; false for a malformed hash as well.
bool password_matches(const std::string& hash, std::string_view password);

// 256 random bits in lower-case hexadecimal: device tokens and session ids.
std::string random_token();
// Six random decimal digits: a tablet's pairing code.
std::string random_pair_code();

// The stored form of a token, session id or pairing code: a keyless BLAKE2b hash in hex.
std::string token_hash(std::string_view token);

// Equal texts, compared in time that depends only on their length.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace byeorisom::server
