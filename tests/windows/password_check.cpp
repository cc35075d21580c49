// The password hashing on Windows: salted PBKDF2-HMAC-SHA256 lines, checked against hashes made
// independently of the platform, and the lines that are no valid setting.
#include "check.h"

#include "login/password_hash.h"

#include <string>

namespace {

// Made with another PBKDF2 implementation: "654321", salt bytes 0 to 15.
const std::string known_654321 =
    "$pbkdf2-sha256$600000$AAECAwQFBgcICQoLDA0ODw==$EwbASyFWSP3Vc9ytuS9PhiQa1EvSyJwKyA/we+9f5to=";
// Password and salt are those of the line above and only the rounds differ, so a check that
// assumed 600000 instead of reading the number from the line would refuse it.
const std::string known_654321_more_work =
    "$pbkdf2-sha256$700001$AAECAwQFBgcICQoLDA0ODw==$S8PYzjy/B+JOKcLVoi7IuhcKOFHaJuAhdK64xIY2s/Q=";

void known_answers() {
    struct match_case {
        const char* name;
        std::string hash;
        const char* typed;
        bool matches;
    };
    const std::string fresh_default = default_password_hash();
    // The right password is also tried one character short, one too long and empty, so a
    // comparison of only the common beginning would show.
    const match_case cases[] = {
        {"the default accepts 123456", fresh_default, "123456", true},
        {"the default refuses 654321", fresh_default, "654321", false},
        {"the default refuses 12345", fresh_default, "12345", false},
        {"the default refuses 1234567", fresh_default, "1234567", false},
        {"the default refuses nothing typed", fresh_default, "", false},
        {"a known hash accepts its password", known_654321, "654321", true},
        {"a known hash refuses another", known_654321, "654322", false},
        {"more work than the least is still a hash", known_654321_more_work, "654321", true},
    };
    for (const match_case& c : cases) {
        check(password_matches(c.typed, c.hash.c_str()) == c.matches, c.name);
    }
}

void made_hashes() {
    char first[password_hash_size];
    char second[password_hash_size];
    // The second hash is made only when the first was, so after a failure a buffer may hold no
    // text at all; the return below comes before either is read.
    bool made = make_password_hash("654321", first, sizeof first) && make_password_hash("654321", second, sizeof second);
    check(made, "hashes are made");
    if (!made) return;
    std::string line = first;
    check(line.starts_with("$pbkdf2-sha256$600000$"), "a new hash is PBKDF2-HMAC-SHA256 of 600000 rounds", line);
    check(line.find("654321") == std::string::npos, "the password is not in its hash");
    // Both lines come from the same password and the same rounds, so only the salt, and the key
    // that follows from it, can make them differ.
    check(line != second, "each hash has a salt of its own", line);
    check(password_hash_is_valid(first), "a new hash is a valid setting");
    check(password_matches("654321", first) && password_matches("654321", second), "a new hash accepts its password");
    check(!password_matches("123456", first), "a new hash refuses another password");
    // "$pbkdf2-sha256$" alone takes 15 characters, so 16 bytes have no room for the rounds, let
    // alone the salt and the key.
    char tiny[16];
    check(!make_password_hash("654321", tiny, sizeof tiny), "no hash is made into too small a room");
}

// The line with the character at the middle of its key replaced by `character`.
std::string with_inside(const std::string& line, const char* character) {
    // The key's 44 characters start one past the last '$', so this is its 20th, clear of the '$'
    // before it and of the '=' at its end.
    std::size_t inside = line.rfind('$') + 20;
    return line.substr(0, inside) + character + line.substr(inside + 1);
}

void invalid_lines() {
    const std::string& good = known_654321;
    const std::string salt_only = good.substr(0, good.rfind('$'));
    // good.find("$", 16) starts inside the rounds and finds the '$' at index 21, so those cases
    // keep "$salt$key" and change only what stands before it. The twenty nines exceed 64 bits, so
    // an unchecked conversion would wrap.
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"a salt without its key", salt_only},
        {"a salt and an empty key", salt_only + "$"},
        {"fewer rounds than the least", "$pbkdf2-sha256$599999" + good.substr(good.find("$", 16))},
        {"rounds with a leading zero", "$pbkdf2-sha256$0600000" + good.substr(good.find("$", 16))},
        {"rounds past the most", "$pbkdf2-sha256$99999999999999999999" + good.substr(good.find("$", 16))},
        {"a key without its padding", good.substr(0, good.size() - 1)},
        {"a key one character short", good.substr(0, good.size() - 2) + "="},
        {"a blank after the key", good + " "},
        {"another method", "$y$j9T$dYoQ47Qa/g7IFQResXi9y/$rBttX1V8Ta8sTssXtYTBRU9yFdjiVYGDzeFZdR8c/v2"},
        {"another hash function", "$pbkdf2-sha1$600000" + good.substr(good.find("$", 16))},
        {"an empty line", ""},
        {"the password in clear", "123456"},
        // The key's length kept, one character inside it changed: the base64 reader skips a blank
        {"a blank inside the key", with_inside(good, " ")},
        {"a star inside the key", with_inside(good, "*")},
        {"a colon inside the key", with_inside(good, ":")},
        {"a byte past ASCII inside the key", with_inside(good, "\xb0")},
    };
    // The unaltered line must pass first, or the refusals below would prove nothing about the
    // changes made to it.
    check(password_hash_is_valid(good.c_str()), "a known hash is a valid setting");
    for (const auto& c : cases) {
        check(!password_hash_is_valid(c.line.c_str()), std::string(c.name) + " is no valid setting", c.line);
        // 654321 is the true password of the line most cases are cut from, so a reader that
        // overlooked the damage would accept it here.
        check(!password_matches("654321", c.line.c_str()), std::string(c.name) + " accepts nothing", c.line);
    }
}

}  // namespace

int main() {
    known_answers();
    made_hashes();
    invalid_lines();
    return check_summary();
}
