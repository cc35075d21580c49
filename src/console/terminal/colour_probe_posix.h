// How the terminal takes the console's colours. A terminal that answers the question for its default
// background (OSC 11 "?") lets the program change its default colours, so the whole window changes at
// once, as the console's "color" does. One that does not (GNU screen, the Linux console) gets character
// colours (SGR) in the same palette instead. The question is followed by a request for the device
// attributes, which every terminal answers: that answer ends the wait, or, with no colour answer before
// it, the wait goes on to its end for a colour answer passed on late (GNU screen inside another terminal).
#pragma once

#include <cstddef>

enum class colour_way { default_colours, character_colours };

inline constexpr int colour_probe_ms = 100;

struct colour_answer {
    colour_way way = colour_way::character_colours;
    unsigned char other[64] = {};  // bytes that came in but were no answer (keys typed ahead), in order
    std::size_t other_size = 0;
};

// `read_byte(ms)` gives the next byte from the terminal, or -1 when none came within ms milliseconds.
// Waits at most colour_probe_ms in all.
colour_answer probe_colours(int (*read_byte)(int within_ms), void (*write)(const char* bytes, std::size_t size));

// The answers part of the probe reads, given all bytes at once (for tests): as probe_colours with a
// terminal that sends `bytes` and then nothing.
colour_answer read_colour_answers(const unsigned char* bytes, std::size_t size);
