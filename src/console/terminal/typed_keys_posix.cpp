#include "console/terminal/typed_keys_posix.h"

#include "console/terminal/key_sequence.h"
#include "text/charset.h"

namespace {

// A byte that came where the rest of a character should have been: it is no part of that character, but
// the start of the next key.
int held_byte = -1;

int next_byte(int (*next)(int within_ms), int within_ms) {
    if (held_byte < 0) return next(within_ms);
    int byte = held_byte;
    held_byte = -1;
    return byte;
}

// The second byte of a GBK character (or a digit, which begins a four-byte one of GB18030).
bool may_follow_gbk_lead(int byte) { return is_gbk_trail(byte) || (byte >= '0' && byte <= '9'); }

typed_key act(edit_action what) { return {typed_key::action, 0, what}; }
typed_key dropped() { return {typed_key::dropped}; }
typed_key refused() { return {typed_key::refused}; }

typed_key control_key(int byte) {
    switch (byte) {
    case '\r':
    case '\n': return act(edit_action::accept_line);
    case 0x7F:
    case 0x08: return act(edit_action::erase_before);
    case 0x04: return act(edit_action::erase_or_leave);
    case 0x0C: return act(edit_action::redraw_screen);
    case 0x02: return act(edit_action::cursor_left);
    case 0x06: return act(edit_action::cursor_right);
    case 0x01: return act(edit_action::line_start);
    case 0x05: return act(edit_action::line_end);
    case 0x10: return act(edit_action::earlier_line);
    case 0x0E: return act(edit_action::later_line);
    case 0x15: return act(edit_action::erase_to_start);
    case 0x0B: return act(edit_action::erase_to_end);
    case 0x17: return act(edit_action::erase_word_before);
    case '\t': return {typed_key::dropped, L'\t'};  // said, for the line that refuses it with the bell
    default: return dropped();
    }
}

// A key the terminal sent as an escape sequence, by the console's codes for it.
// Esc with nothing behind it within a key's gap is the Esc key itself.
int (*sequence_source)(int within_ms);
int sequence_byte(int within_ms) { return next_byte(sequence_source, within_ms); }

typed_key escape_key(int (*next)(int within_ms)) {
    int first = next(key_gap_ms);
    if (first < 0) return act(edit_action::leave_dialogue);
    held_byte = first;
    sequence_source = next;
    unsigned char codes[2];
    if (read_key_sequence(sequence_byte, codes) != 2 || codes[0] != console_key::extended) return dropped();
    switch (codes[1]) {
    case console_key::left.scan: return act(edit_action::cursor_left);
    case console_key::right.scan: return act(edit_action::cursor_right);
    case console_key::home.scan: return act(edit_action::line_start);
    case console_key::end.scan: return act(edit_action::line_end);
    case console_key::up.scan: return act(edit_action::earlier_line);
    case console_key::down.scan: return act(edit_action::later_line);
    case console_key::del.scan: return act(edit_action::erase_under);
    default: return dropped();
    }
}

// The bytes that follow `lead` in the terminal's character set, read into `bytes`; their total count.
int character_bytes(terminal_charset charset, unsigned char lead, int (*next)(int within_ms), char bytes[4]) {
    bytes[0] = static_cast<char>(lead);
    int follow;
    if (charset == terminal_charset::utf8) {
        follow = utf8_continuations(lead);
        if (follow < 0) return -1;
    } else {
        if (!is_gbk_lead(lead)) return -1;
        follow = 1;
    }
    int length = 1;
    for (int k = 0; k < follow; ++k) {
        int byte = next(key_gap_ms);
        if (byte < 0) return -1;
        bool follows = charset == terminal_charset::utf8 ? byte >= 0x80 && byte <= 0xBF : k > 0 || may_follow_gbk_lead(byte);
        if (!follows) {  // the character is broken off: refused, and the byte is the next key
            held_byte = byte;
            return -1;
        }
        bytes[length++] = static_cast<char>(byte);
        // The four-byte characters of GB18030 have a digit second: never GBK, taken whole and refused.
        if (charset == terminal_charset::gbk && length == 2 && byte >= '0' && byte <= '9') follow = 3;
    }
    return length;
}

}  // namespace

typed_key next_typed_key(terminal_charset charset, int (*next)(int within_ms)) {
    int byte = next_byte(next, -1);
    if (byte < 0) return {typed_key::end};
    if (byte == 0x1B) return escape_key(next);
    if (is_control_byte(byte)) return control_key(byte);
    if (byte < 0x80) return {typed_key::character, static_cast<wchar_t>(byte)};
    if (charset == terminal_charset::other) return refused();
    char bytes[4];
    int length = character_bytes(charset, static_cast<unsigned char>(byte), next, bytes);
    wchar_t text;
    if (length < 0 || !typed_character(bytes, static_cast<std::size_t>(length), charset == terminal_charset::utf8, text))
        return refused();
    return {typed_key::character, text};
}
