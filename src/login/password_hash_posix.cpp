// Password hashing with crypt(3) of libxcrypt, in its yescrypt method.
#include "login/password_hash.h"

#include <crypt.h>
#include <cstring>
#include <string.h>

namespace {

// "123456" hashed once with yescrypt; the password itself is kept nowhere.
constexpr const char default_hash[] = "$y$j9T$dYoQ47Qa/g7IFQResXi9y/$rBttX1V8Ta8sTssXtYTBRU9yFdjiVYGDzeFZdR8c/v2";

constexpr const char yescrypt_prefix[] = "$y$";

static_assert(CRYPT_OUTPUT_SIZE <= password_hash_size);

// The hashing's scratch space (tens of kilobytes): held outside the stack and wiped after each use,
// since it holds what was hashed.
crypt_data scratch;

class scratch_in_use {
public:
    scratch_in_use() { std::memset(&scratch, 0, sizeof scratch); }
    scratch_in_use(const scratch_in_use&) = delete;
    scratch_in_use& operator=(const scratch_in_use&) = delete;
    ~scratch_in_use() { ::explicit_bzero(&scratch, sizeof scratch); }
};

// Every byte compared, so the time taken tells nothing of where two hashes part.
bool same_text(const char* a, const char* b) {
    std::size_t length = std::strlen(a);
    if (length != std::strlen(b)) return false;
    unsigned char difference = 0;
    for (std::size_t k = 0; k < length; ++k)
        difference |= static_cast<unsigned char>(a[k] ^ b[k]);
    return difference == 0;
}

bool crypt_alphabet_only(const char* line) {
    for (const char* c = line; *c != '\0'; ++c) {
        bool allowed = (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       *c == '.' || *c == '/' || *c == '$';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

const char* default_password_hash() { return default_hash; }

bool password_hash_is_valid(const char* line) {
    if (line[0] != '$' || !crypt_alphabet_only(line) || ::crypt_checksalt(line) != CRYPT_SALT_OK) return false;
    // A whole hash gives back a text of its own length; a bare salt gives a longer one.
    scratch_in_use in_use;
    const char* probe = ::crypt_rn("", line, &scratch, sizeof scratch);
    return probe != nullptr && std::strlen(probe) == std::strlen(line);
}

bool password_matches(const char* typed, const char* hash) {
    scratch_in_use in_use;
    const char* result = ::crypt_rn(typed, hash, &scratch, sizeof scratch);
    return result != nullptr && same_text(result, hash);
}

bool make_password_hash(const char* password, char* hash, std::size_t size) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (::crypt_gensalt_rn(yescrypt_prefix, 0, nullptr, 0, salt, sizeof salt) == nullptr) return false;
    scratch_in_use in_use;
    const char* result = ::crypt_rn(password, salt, &scratch, sizeof scratch);
    if (result == nullptr || std::strlen(result) >= size) return false;
    std::memcpy(hash, result, std::strlen(result) + 1);
    return true;
}
