#include "console/terminal/colour_probe_posix.h"

#include <cstring>
#include <ctime>

namespace {

constexpr char question[] = "\033]11;?\033\\\033[c";

long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void keep_other(colour_answer& answer, const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size && answer.other_size < sizeof answer.other; ++k)
        answer.other[answer.other_size++] = bytes[k];
}

// Reads answers until the device attributes come (or nothing more does), then a late colour answer. `next(ms)` as read_byte.
template <typename Next>
colour_answer read_answers(Next next) {
    colour_answer answer;
    unsigned char sequence[64];
    // GNU screen answers the device attributes itself but passes the colour question on to the terminal
    // around it, whose answer then comes after them. The wait goes on for it, so that it never reaches a
    // later read or the shell; it does not count as an answer (screen does not pass the colours on).
    bool after_attributes = false;
    for (;;) {
        int byte = next();
        if (byte < 0) return answer;
        if (byte != 0x1B) {
            unsigned char plain = static_cast<unsigned char>(byte);
            keep_other(answer, &plain, 1);
            continue;
        }
        std::size_t length = 0;
        sequence[length++] = 0x1B;
        int kind = next();
        if (kind < 0) {
            keep_other(answer, sequence, length);
            return answer;
        }
        sequence[length++] = static_cast<unsigned char>(kind);
        bool whole = false;
        if (kind == ']') {  // an operating system command: up to BEL or ESC backslash
            for (int c = next(); c >= 0; c = next()) {
                if (length < sizeof sequence) sequence[length++] = static_cast<unsigned char>(c);
                if (c == 0x07 || (c == '\\' && length >= 2 && sequence[length - 2] == 0x1B)) {
                    whole = true;
                    break;
                }
            }
            if (whole && length > 5 && std::memcmp(sequence + 2, "11;", 3) == 0) {
                if (after_attributes) return answer;
                answer.way = colour_way::default_colours;
                continue;
            }
        } else if (kind == '[') {  // a control sequence: up to its final byte
            for (int c = next(); c >= 0; c = next()) {
                if (length < sizeof sequence) sequence[length++] = static_cast<unsigned char>(c);
                if (c >= 0x40 && c <= 0x7E) {
                    whole = true;
                    break;
                }
            }
            if (whole && length >= 4 && sequence[2] == '?' && sequence[length - 1] == 'c') {
                if (answer.way == colour_way::default_colours || after_attributes) return answer;
                after_attributes = true;
                continue;
            }
        }
        keep_other(answer, sequence, length);  // not an answer: a key typed ahead
        if (!whole && kind != ']' && kind != '[') continue;
        if (!whole) return answer;
    }
}

}  // namespace

colour_answer probe_colours(int (*read_byte)(int within_ms), void (*write)(const char* bytes, std::size_t size)) {
    write(question, sizeof question - 1);
    long long deadline = now_ms() + colour_probe_ms;
    return read_answers([&] {
        long long left = deadline - now_ms();
        return left > 0 ? read_byte(static_cast<int>(left)) : -1;
    });
}

colour_answer read_colour_answers(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 0;
    return read_answers([&] { return at < size ? static_cast<int>(bytes[at++]) : -1; });
}
