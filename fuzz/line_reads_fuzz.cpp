// The console's line and key reads over arbitrary typed bytes.
//
// Input: one byte N, then N operation bytes, then the typed input. Each operation byte picks a read (low
// three bits) and its buffer size or a follow-up check (the bits above). After every read the target checks
// what can be told from the typed bytes alone: tokens hold no blanks and end inside their buffer, numbers
// leave no digit behind, a key is the next byte typed, a line read never takes bytes past the line end it
// needs, a key read amid a line longer than the line buffer takes the first byte after that line, and once
// the input has ended every read reports the end at once.
#include "fuzz_support.h"

#include "console/console.h"
#include "support/test_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

constexpr std::size_t token_sizes[] = {1, 2, 3, 4, 8, 21, 22, 23, 99, 100, 2, 22, 22, 100, 5, 6};

class session {
public:
    explicit session(std::string typed) : script_(std::move(typed)), taken_by_key_(script_.size(), false) {
        test_console::reset(script_);
    }

    void run(unsigned char op) {
        bool follow_up = (op & 0x08) != 0;
        switch (op & 7) {
        case 0:
        case 7: token(token_sizes[(op >> 4) & 15]); break;
        case 1: number<int>(follow_up); break;
        case 2: number<double>(follow_up); break;
        case 3: character(); break;
        case 4: discard(follow_up); break;
        case 5: key(); break;
        case 6: check(!ended_ || input_ended(), "the end of input is forgotten"); break;
        }
    }

    // Reads characters until the input ends: it must end, one byte per read at most.
    void drain() {
        for (std::size_t reads = 0; reads <= script_.size() + 1; ++reads) {
            if (read_char() == end_of_input) {
                check(position() == script_.size(), "the end reported before the input is used up");
                return;
            }
        }
        fail("reads go on past the end of input");
    }

private:
    std::size_t position() const { return script_.size() - test_console::unread_input().size(); }

    // Where the line that holds byte p - 1 began.
    std::size_t line_start_before(std::size_t p) const {
        while (p > 0 && script_[p - 1] != '\n') --p;
        return p;
    }

    // Line reads fetch whole lines: what has been taken of the current line was taken by key reads, or the
    // line is longer than one piece of a read (at least 256 bytes).
    void check_line_whole() const {
        std::size_t p = position();
        if (p == script_.size()) return;
        std::size_t start = line_start_before(p);
        if (p - start >= 256) return;
        for (std::size_t k = start; k < p; ++k)
            check(taken_by_key_[k], "a line read took bytes past a line end");
    }

    void after_read(bool reported_end) {
        // A line read that stopped inside a line (not behind a key): the line is longer than the console's
        // line buffer.
        std::size_t p = position();
        line_open_ = p > 0 && p < script_.size() && script_[p - 1] != '\n' && !taken_by_key_[p - 1];
        if (reported_end) {
            check(input_ended(), "a read reported the end but the input goes on");
            check(position() == script_.size(), "the end reported before the input is used up");
            ended_ = true;
        } else {
            check(!ended_, "a read found input after the end");
        }
        check_line_whole();
    }

    void token(std::size_t size) {
        std::vector<char> buffer(size, 'x');
        bool found = read_token(buffer);
        after_read(!found);
        const char* end = static_cast<const char*>(std::memchr(buffer.data(), '\0', size));
        check(end != nullptr, "a token not ended inside its buffer");
        std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        if (!found) {
            check(text.empty(), "a token at end of input is not empty");
            return;
        }
        for (char c : text) check(!is_blank(static_cast<unsigned char>(c)), "a token holds a blank");
        if (text.empty()) return;
        std::size_t at = script_.find(text, floor_);
        check(at != std::string::npos, "a token that was not typed, or typed before what was read already");
        floor_ = at + text.size();
    }

    template <typename Number>
    void number(bool follow_up) {
        Number value{};
        read_result result;
        if constexpr (std::is_same_v<Number, int>) result = read_int(value);
        else result = read_double(value);
        after_read(result == read_result::end);
        if (!follow_up || result == read_result::end) return;
        int next = read_char();
        after_read(next == end_of_input);
        if (result == read_result::ok) {
            check(!is_digit(next), "a number read left a digit behind");
        } else {
            check(next != end_of_input, "no number, but the input it stopped at is gone");
            check(!is_blank(next) && !is_digit(next), "no number read at a blank or a digit");
        }
    }

    void character() {
        int c = read_char();
        check(c >= end_of_input && c <= 255, "a character read out of range");
        after_read(c == end_of_input);
    }

    void discard(bool follow_up) {
        discard_input();
        line_open_ = false;  // the discard took the line to its end
        check(!ended_ || input_ended(), "the end of input is forgotten");
        if (!follow_up) return;
        // Nothing of the old line is left: the next character read fetches a new line and is its first byte.
        std::size_t before = position();
        int c = read_char();
        after_read(c == end_of_input);
        if (c == end_of_input) return;
        check(position() > before && c == static_cast<unsigned char>(script_[before]),
              "after a discard a read took what was left of the old line");
        std::size_t start = line_start_before(before);
        if (before - start >= 256) return;
        for (std::size_t k = start; k < before; ++k)
            check(taken_by_key_[k], "after a discard a read went on in the discarded line");
    }

    // The key is the next byte typed, or, amid a line a line read has begun, the first byte after its end.
    void key() {
        std::size_t before = position();
        if (line_open_) {
            std::size_t line_end = script_.find('\n', before);
            before = line_end == std::string::npos ? script_.size() : line_end + 1;
            line_open_ = false;
        }
        int k = get_key();
        if (before == script_.size()) {
            // What a line read left pending was typed before the end, and stays there for the next line read.
            check(k == end_of_input, "a key after the end of input");
            return;
        }
        check(k == static_cast<unsigned char>(script_[before]), "a key that is not the next byte typed");
        check(position() == before + 1, "a key read took more than one byte");
        taken_by_key_[before] = true;
    }

    std::string script_;
    std::vector<bool> taken_by_key_;
    std::size_t floor_ = 0;  // no later token stands before this place of the typed bytes
    bool ended_ = false;  // a line read has reported the end of input
    bool line_open_ = false;  // the last line read stopped inside a line
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t operations = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* ops = data + 1;
    session typed(std::string(reinterpret_cast<const char*>(ops + operations), size - 1 - operations));
    try {
        for (std::size_t k = 0; k < operations; ++k) typed.run(ops[k]);
        typed.drain();
    } catch (const test_console::program_ended&) {
        fail("a read ended the program");
    }
    return 0;
}
