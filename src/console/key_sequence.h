// The keys a terminal sends as escape sequences, as the Windows console delivers them: two codes,
// 224 or 0 first, then the key's scan code.
#pragma once

#include <string_view>

// `sequence` is what followed Esc ("[A", "OP", "[15~", "[1;5C", or nothing). Fills codes and returns how
// many there are: 2 for a known key, 1 (Esc, 27) for a lone Esc or a sequence of no key the console knows.
int decode_key_sequence(std::string_view sequence, unsigned char codes[2]);
