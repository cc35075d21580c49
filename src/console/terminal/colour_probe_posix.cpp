#include "console/terminal/colour_probe_posix.h"

#include "console/terminal/key_sequence.h"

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

// Reads answers until the device attributes come (or nothing more does), then a late colour answer. `next()`
// gives the next byte, or -1 once the wait is over.
template <typename Next>
colour_answer read_answers(Next next) {
    colour_answer answer;
    // GNU screen answers the device attributes itself but passes the colour question on to the terminal
    // around it, whose answer then comes after them. The wait goes on for it, so that it never reaches a
    // later read or the shell; it does not count as an answer (screen does not pass the colours on).
    bool after_attributes = false;
    for (;;) {
        int byte = next();
        if (byte < 0) return answer;
        unsigned char plain = static_cast<unsigned char>(byte);
        if (byte != 0x1B) {
            keep_other(answer, &plain, 1);
            continue;
        }
        escape_sequence sequence = read_escape_sequence(next);
        if (sequence.is_background_answer()) {
            if (after_attributes) return answer;
            answer.way = colour_way::default_colours;
            continue;
        }
        if (sequence.is_device_attributes()) {
            if (answer.way == colour_way::default_colours || after_attributes) return answer;
            after_attributes = true;
            continue;
        }
        // Not an answer: a key typed ahead, kept with its Esc.
        keep_other(answer, &plain, 1);
        keep_other(answer, reinterpret_cast<const unsigned char*>(sequence.bytes), sequence.length);
        if (!sequence.whole) return answer;  // the wait ended inside it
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
