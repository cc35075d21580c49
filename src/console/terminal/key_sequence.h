// The keys a terminal sends as escape sequences, as the Windows console delivers them: two codes,
// 224 or 0 first, then the key's scan code.
#pragma once

#include <string_view>

// `sequence` is what followed Esc ("[A", "OP", "[15~", "[1;5C", or nothing). Fills codes and returns how
// many there are: 2 for a known key, 1 (Esc, 27) for a lone Esc or a sequence of no key the console knows.
int decode_key_sequence(std::string_view sequence, unsigned char codes[2]);

// Reads what follows Esc with `next(ms)` (the next byte, or -1 when none came within ms) and decodes it as
// above. An operating system command (Esc ']' up to BEL or Esc '\'), which only a terminal's answer
// sends, never a key, is taken whole and gives no code: 0; so do the device attributes ("[?1;2c").
int read_key_sequence(int (*next)(int within_ms), unsigned char codes[2]);
