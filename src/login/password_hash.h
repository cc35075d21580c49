// The platform's own password hashing: salted, slow, one self-describing text line per password.
#pragma once

#include <cstddef>

// Room for any hash line the platform makes, its NUL included.
inline constexpr std::size_t password_hash_size = 512;

// The hash that stands for the password of a fresh installation.
const char* default_password_hash();

// True when `line` is a whole hash of the platform's current methods (not a bare salt, not a legacy method).
bool password_hash_is_valid(const char* line);

// True when `typed` is the password that `hash` was made from.
bool password_matches(const char* typed, const char* hash);

// A new hash of `password` with a fresh random salt, into hash[0, size). False when none could be made.
bool make_password_hash(const char* password, char* hash, std::size_t size);
