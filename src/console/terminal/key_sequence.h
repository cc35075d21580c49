// What a terminal sends after Esc: the keys it sends as escape sequences, as the Windows console delivers
// them (two codes, 224 or 0 first, then the key's scan code), and its answers to the program's questions.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of one key (a sequence, a character) come together: a longer gap ends it.
inline constexpr int key_gap_ms = 40;

// The console's two codes of a key.
struct key_codes {
    unsigned char first;
    unsigned char scan;
};

namespace console_key {
inline constexpr unsigned char extended = 224;  // first code of the cursor block's keys
inline constexpr unsigned char function = 0;    // first code of F1..F10
inline constexpr key_codes up{extended, 72}, down{extended, 80}, right{extended, 77}, left{extended, 75};
inline constexpr key_codes home{extended, 71}, end{extended, 79}, insert{extended, 82}, del{extended, 83};
inline constexpr key_codes page_up{extended, 73}, page_down{extended, 81};
inline constexpr key_codes f11{extended, 133}, f12{extended, 134};
}  // namespace console_key

// One sequence as read after Esc: its kind by its second byte, and the bytes after Esc.
struct escape_sequence {
    enum kind_t {
        nothing,          // no byte came after Esc
        command,          // ']': an operating system command, up to BEL or Esc '\'
        control,          // '[': a control sequence, up to its final byte
        single_shift,     // 'O': one more final byte
        other,            // any other byte: that byte alone
    } kind = nothing;
    char bytes[64] = {};  // what followed Esc, as much as fits
    std::size_t length = 0;
    bool whole = false;   // the sequence ended as its kind ends (not cut by a gap or the end of input)

    std::string_view text() const { return std::string_view(bytes, length); }
    // The device attributes ("[?" ... "c"), every terminal's answer to "Esc [ c".
    bool is_device_attributes() const {
        return kind == control && whole && length >= 3 && bytes[1] == '?' && bytes[length - 1] == 'c';
    }
    // The answer to the question for the default background ("]11;" and the colour).
    bool is_background_answer() const { return kind == command && whole && length > 4 && text().substr(0, 4) == "]11;"; }
};

// Reads one sequence after Esc with `next()`: the next byte, or -1 when none came (in time).
template <typename Next>
escape_sequence read_escape_sequence(Next next) {
    escape_sequence sequence;
    auto keep = [&](int c) {
        if (sequence.length < sizeof sequence.bytes) sequence.bytes[sequence.length++] = static_cast<char>(c);
    };
    int first = next();
    if (first < 0) return sequence;
    keep(first);
    switch (first) {
    case ']': sequence.kind = escape_sequence::command; break;
    case '[': sequence.kind = escape_sequence::control; break;
    case 'O': sequence.kind = escape_sequence::single_shift; break;
    default:
        sequence.kind = escape_sequence::other;
        sequence.whole = true;
        return sequence;
    }
    int previous = first;
    for (int c = next(); c >= 0; c = next()) {
        keep(c);
        bool ends = sequence.kind == escape_sequence::command ? c == 0x07 || (previous == 0x1B && c == '\\')
                                                              : c >= 0x40 && c <= 0x7E;  // a final byte
        if (ends) {
            sequence.whole = true;
            break;
        }
        previous = c;
    }
    return sequence;
}

// `sequence` is what followed Esc ("[A", "OP", "[15~", "[1;5C", or nothing). Fills codes and returns how
// many there are: 2 for a known key, 1 (Esc, 27) for a lone Esc or a sequence of no key the console knows.
int decode_key_sequence(std::string_view sequence, unsigned char codes[2]);

// Reads what follows Esc with `next(ms)` (the next byte, or -1 when none came within ms), each byte within
// key_gap_ms of the one before, and decodes it as above. An operating system command (Esc ']' up to BEL or
// Esc '\'), which only a terminal's answer sends, never a key, is taken whole and gives no code: 0; so do
// the device attributes ("[?1;2c").
int read_key_sequence(int (*next)(int within_ms), unsigned char codes[2]);
