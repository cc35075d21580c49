#include "console/password_setting.h"

#include "console/password_hash.h"

#include <cstring>
#include <span>

namespace {

// The hash in force, as a NUL-ended text.
char setting[password_hash_size];

// The hash line without its line end ("\n", or "\r\n" from an editor); false when it is not one line.
bool take_line(const unsigned char* bytes, std::size_t size, char* line, std::size_t room) {
    if (size > 0 && bytes[size - 1] == '\n') --size;
    if (size > 0 && bytes[size - 1] == '\r') --size;
    if (size == 0 || size >= room) return false;
    for (std::size_t k = 0; k < size; ++k)
        if (bytes[k] == '\0' || bytes[k] == '\n' || bytes[k] == '\r') return false;
    std::memcpy(line, bytes, size);
    line[size] = '\0';
    return true;
}

}  // namespace

setting_state load_password_setting() {
    setting[0] = '\0';  // a setting that failed to load accepts nothing
    unsigned char content[password_hash_size + 2];  // one more byte than any valid line and its "\r\n"
    long size = read_whole_file(password_file_name, content);
    if (size == whole_file_missing) {
        std::strcpy(setting, default_password_hash());
        return setting_state::ready;
    }
    if (size == whole_file_unopenable) return setting_state::unreadable;
    char line[password_hash_size];
    if (size < 0 || !take_line(content, static_cast<std::size_t>(size), line, sizeof line) ||
        !password_hash_is_valid(line))
        return setting_state::invalid;
    std::strcpy(setting, line);
    return setting_state::ready;
}

bool password_accepts(const char* typed) { return setting[0] != '\0' && password_matches(typed, setting); }

file_error save_password_setting(const char* password) {
    char line[password_hash_size + 1];
    if (!make_password_hash(password, line, password_hash_size)) return file_error::other;
    std::size_t length = std::strlen(line);
    line[length++] = '\n';
    return replace_whole_file(password_file_name,
                              std::span(reinterpret_cast<const unsigned char*>(line), length), /*owner_only=*/true);
}
