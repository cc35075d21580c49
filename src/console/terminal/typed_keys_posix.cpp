#include "console/terminal/typed_keys_posix.h"

#include "console/terminal/key_sequence.h"
#include "text/charset.h"
#include "text/typed_text.h"

namespace {

// A byte that came where the rest of a character should have been, or the first byte after Esc: the
// start of the next key.
held_back_byte held;

int next_byte(int (*next)(int within_ms), int within_ms) {
    return held.next([=] { return next(within_ms); });
}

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
    held.hold(first);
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

}  // namespace

typed_key next_typed_key(terminal_charset charset, int (*next)(int within_ms)) {
    int byte = next_byte(next, -1);
    if (byte < 0) return {typed_key::end};
    if (byte == 0x1B) return escape_key(next);
    if (is_control_byte(byte)) return control_key(byte);
    if (byte < 0x80) return {typed_key::character, static_cast<wchar_t>(byte)};
    if (charset == terminal_charset::other) return refused();
    bool utf8 = charset == terminal_charset::utf8;
    // A character broken off is refused, and the byte that broke it is the next key.
    typed_character_bytes typed =
        take_typed_character(utf8, static_cast<unsigned char>(byte), [next] { return next(key_gap_ms); }, held);
    wchar_t text;
    if (!typed.whole || !typed_character(typed.bytes, typed.size, utf8, text)) return refused();
    return {typed_key::character, text};
}
