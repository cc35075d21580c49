// Text as a keyboard types it, byte by byte. A character comes as its lead byte, then the bytes that lead
// promises in the terminal's character set; a byte that cannot continue it breaks it off. That byte is no
// part of the broken character but the start of what comes next, so the reader holds it back and its
// next read takes it first. Every reader of typed bytes holds back the same way, here.
#pragma once

#include "text/charset.h"
#include "text/wipe.h"

#include <cstddef>

// A byte read that belongs to the next read.
class held_back_byte {
public:
    void hold(int byte) { byte_ = byte; }
    bool holds() const { return byte_ >= 0; }
    // The byte held back, no longer held; -1 when there is none.
    int take() {
        int byte = byte_;
        byte_ = -1;
        return byte;
    }
    // The byte held back, or else the one `read_byte` gives.
    template <typename ReadByte>
    int next(ReadByte read_byte) {
        return holds() ? take() : read_byte();
    }

private:
    int byte_ = -1;
};

// The bytes of one typed character, and whether it came whole: every byte its lead promised.
struct typed_character_bytes {
    char bytes[4] = {};
    std::size_t size = 0;
    bool whole = false;
};

// The character that `lead` begins, by the lead byte alone (in UTF-8, utf8_continuations): the bytes that
// follow come from `held`, then `read_byte` (negative at the end of input, or when none comes in time).
// In GBK a lead byte takes a trail byte, or a digit and the two bytes after it: a four-byte character of
// GB18030, taken whole though GBK has none. Not whole when the lead byte begins no character, the input
// ends, or a byte cannot continue the character: that byte is held back in `held` for the next read.
template <typename ReadByte>
typed_character_bytes take_typed_character(bool utf8, unsigned char lead, ReadByte read_byte, held_back_byte& held) {
    typed_character_bytes typed;
    typed.bytes[typed.size++] = static_cast<char>(lead);
    int follow = utf8 ? utf8_continuations(lead) : is_gbk_lead(lead) ? 1 : -1;
    if (follow < 0) return typed;
    for (int k = 0; k < follow; ++k) {
        int byte = held.next(read_byte);
        if (byte < 0) return typed;
        bool continues = utf8 ? is_utf8_continuation(static_cast<unsigned char>(byte))
                              : k > 0 || is_gbk_trail(byte) || begins_gb18030_four_bytes(byte);
        if (!continues) {
            held.hold(byte);
            return typed;
        }
        typed.bytes[typed.size++] = static_cast<char>(byte);
        if (!utf8 && k == 0 && begins_gb18030_four_bytes(byte)) follow = 3;
    }
    typed.whole = true;
    return typed;
}

// The GBK codes of one key press that began with UTF-8 lead byte `lead`, its other bytes taken as above:
// at most 4 codes into `codes`; their count. A broken character gives '?' codes.
template <typename ReadByte>
std::size_t read_utf8_key(unsigned char lead, ReadByte read_byte, held_back_byte& held, char (&codes)[4]) {
    typed_character_bytes typed = take_typed_character(true, lead, read_byte, held);
    std::size_t size = utf8_to_gbk(typed.bytes, typed.size, codes, sizeof codes);
    wipe_bytes(typed.bytes, sizeof typed.bytes);  // it may have been a password key
    return size;
}

// One piece of a typed UTF-8 line, as GBK in buffer[0, capacity): at most `capacity` bytes of typing,
// ending on a whole character, or with the line end when the line ends within them. The bytes come from
// `held`, then `read_byte` (negative at the end of input); a byte that must begin the next piece is held
// back in `held`. 0 only at the end of input.
template <typename ReadByte>
std::size_t read_utf8_line_piece(char* buffer, std::size_t capacity, ReadByte read_byte, held_back_byte& held) {
    char typed[4096];
    std::size_t limit = capacity < sizeof typed ? capacity : sizeof typed;
    std::size_t length = 0;
    int follow = 0;
    while (length < limit) {
        int byte = held.next(read_byte);
        if (byte < 0) break;
        if (!utf8_piece_takes(static_cast<unsigned char>(byte), follow, length, limit)) {
            held.hold(byte);
            break;
        }
        typed[length++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    return utf8_to_gbk(typed, length, buffer, capacity);
}
