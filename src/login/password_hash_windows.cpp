// Password hashing with the Windows cryptography API: PBKDF2 over HMAC-SHA-256 with a random salt.
// A hash line reads "$pbkdf2-sha256$<iterations>$<salt>$<key>", salt (16 bytes) and key (32 bytes) in base64.
#include "login/password_hash.h"

#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char method_prefix[] = "$pbkdf2-sha256$";
constexpr unsigned long iterations_now = 600000;
// A setting asking for more work than this would hold the login up for minutes; it is no valid setting.
constexpr unsigned long most_iterations = 10000000;
constexpr std::size_t salt_size = 16;
constexpr std::size_t key_size = 32;

// "123456" hashed once; the password itself is kept nowhere.
constexpr char default_hash[] =
    "$pbkdf2-sha256$600000$ytubQfry7yksYbO/uT69sw==$kxrXaIcxcYUDexoCB10XkSUTU/tPPWeWqXyajAikcfc=";

struct hash_parts {
    unsigned long iterations = 0;
    unsigned char salt[salt_size] = {};
    unsigned char key[key_size] = {};
};

// Key material wiped on every way out of the function that holds it.
template <typename Bytes>
class wiped_on_exit {
public:
    explicit wiped_on_exit(Bytes& bytes) : bytes_(bytes) {}
    wiped_on_exit(const wiped_on_exit&) = delete;
    wiped_on_exit& operator=(const wiped_on_exit&) = delete;
    ~wiped_on_exit() { SecureZeroMemory(&bytes_, sizeof bytes_); }

private:
    Bytes& bytes_;
};

bool derive(const char* password, const unsigned char* salt, unsigned long iterations, unsigned char (&key)[key_size]) {
    BCRYPT_ALG_HANDLE hmac = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    // The API takes the buffers as non-const; it only reads the password and the salt.
    NTSTATUS status = BCryptDeriveKeyPBKDF2(
        hmac, reinterpret_cast<PUCHAR>(const_cast<char*>(password)), static_cast<ULONG>(std::strlen(password)),
        const_cast<PUCHAR>(salt), static_cast<ULONG>(salt_size), iterations, key, static_cast<ULONG>(key_size), 0);
    BCryptCloseAlgorithmProvider(hmac, 0);
    return BCRYPT_SUCCESS(status);
}

bool to_base64(const unsigned char* bytes, std::size_t size, char* text, std::size_t room) {
    DWORD length = static_cast<DWORD>(room);
    return CryptBinaryToStringA(bytes, static_cast<DWORD>(size), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text,
                                &length) != 0;
}

bool from_base64(const char* text, std::size_t length, unsigned char* bytes, std::size_t size) {
    unsigned char decoded[64];
    DWORD decoded_size = sizeof decoded;
    if (!CryptStringToBinaryA(text, static_cast<DWORD>(length), CRYPT_STRING_BASE64, decoded, &decoded_size, nullptr,
                              nullptr) ||
        decoded_size != size)
        return false;
    std::memcpy(bytes, decoded, size);
    return true;
}

bool format(const hash_parts& parts, char* line, std::size_t room) {
    char salt[64];
    char key[64];
    if (!to_base64(parts.salt, salt_size, salt, sizeof salt) || !to_base64(parts.key, key_size, key, sizeof key))
        return false;
    int length = std::snprintf(line, room, "%s%lu$%s$%s", method_prefix, parts.iterations, salt, key);
    return length > 0 && static_cast<std::size_t>(length) < room;
}

// Takes a line apart; only a line in the one form that `format` writes is a hash.
bool parse(const char* line, hash_parts& parts) {
    constexpr std::size_t prefix_length = sizeof method_prefix - 1;
    if (std::strncmp(line, method_prefix, prefix_length) != 0) return false;
    const char* at = line + prefix_length;
    unsigned long iterations = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (iterations > most_iterations) return false;
        iterations = iterations * 10 + static_cast<unsigned long>(*at - '0');
    }
    if (*at != '$') return false;
    const char* salt = at + 1;
    const char* salt_end = std::strchr(salt, '$');
    if (salt_end == nullptr) return false;
    const char* key = salt_end + 1;
    parts.iterations = iterations;
    if (!from_base64(salt, static_cast<std::size_t>(salt_end - salt), parts.salt, salt_size) ||
        !from_base64(key, std::strlen(key), parts.key, key_size))
        return false;
    char again[password_hash_size];
    return format(parts, again, sizeof again) && std::strcmp(again, line) == 0;
}

// A hash of the current method, with enough work and not too much.
bool parse_current(const char* line, hash_parts& parts) {
    return parse(line, parts) && parts.iterations >= iterations_now && parts.iterations <= most_iterations;
}

// Every byte compared, so the time taken tells nothing of where two keys part.
bool same_key(const unsigned char (&a)[key_size], const unsigned char (&b)[key_size]) {
    unsigned char difference = 0;
    for (std::size_t k = 0; k < key_size; ++k) difference |= static_cast<unsigned char>(a[k] ^ b[k]);
    return difference == 0;
}

}  // namespace

const char* default_password_hash() { return default_hash; }

bool password_hash_is_valid(const char* line) {
    hash_parts parts;
    return parse_current(line, parts);
}

bool password_matches(const char* typed, const char* hash) {
    hash_parts parts;
    if (!parse_current(hash, parts)) return false;
    unsigned char key[key_size];
    wiped_on_exit<unsigned char[key_size]> wipe(key);
    return derive(typed, parts.salt, parts.iterations, key) && same_key(key, parts.key);
}

bool make_password_hash(const char* password, char* hash, std::size_t size) {
    hash_parts parts;
    wiped_on_exit<hash_parts> wipe(parts);
    parts.iterations = iterations_now;
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, parts.salt, static_cast<ULONG>(salt_size),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return false;
    return derive(password, parts.salt, parts.iterations, parts.key) && format(parts, hash, size);
}
