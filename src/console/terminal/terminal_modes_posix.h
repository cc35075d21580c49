// The keyboard's modes for the whole run at a terminal: no echo and no line discipline, so that the
// program shows what it takes and Enter gives '\r'; Ctrl-C and Ctrl-Z still signal. The terminal layer
// sets them on the termios; the line editor, which sets the terminal's modes itself while it edits a line,
// is given the same flags by name, so that a line read and the time between reads are the same mode.
#pragma once

#include <cstddef>
#include <termios.h>

struct terminal_mode {
    tcflag_t termios::*field;  // the field of the termios that holds the flag
    tcflag_t flag;
    const char* name;          // the flag's name in <termios.h>
};

#define VANDREL_TERMINAL_MODE(field, flag) terminal_mode{&termios::field, flag, #flag}
inline constexpr terminal_mode run_modes_off[] = {
    VANDREL_TERMINAL_MODE(c_lflag, ICANON), VANDREL_TERMINAL_MODE(c_lflag, ECHO),
    VANDREL_TERMINAL_MODE(c_lflag, ECHOE),  VANDREL_TERMINAL_MODE(c_lflag, ECHOK),
    VANDREL_TERMINAL_MODE(c_lflag, ECHONL), VANDREL_TERMINAL_MODE(c_lflag, ECHOCTL),
    VANDREL_TERMINAL_MODE(c_lflag, ECHOKE), VANDREL_TERMINAL_MODE(c_lflag, IEXTEN),
    VANDREL_TERMINAL_MODE(c_iflag, ICRNL),  VANDREL_TERMINAL_MODE(c_iflag, INLCR),
    VANDREL_TERMINAL_MODE(c_iflag, IGNCR),
};
#undef VANDREL_TERMINAL_MODE

// How stty, and the line editor's EL_SETTY, say that the flag is off: its name in lower case behind a '-'
// ("-icanon").
struct mode_word {
    char text[16] = {};
};
constexpr mode_word off_word(const terminal_mode& mode) {
    mode_word word;
    word.text[0] = '-';
    for (std::size_t k = 0; mode.name[k] != '\0' && k + 2 < sizeof word.text; ++k) {
        char c = mode.name[k];
        word.text[k + 1] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return word;
}

// The user's modes with every flag of the run's list off.
inline void take_run_modes_off(termios& modes) {
    for (const terminal_mode& mode : run_modes_off) modes.*mode.field &= static_cast<tcflag_t>(~mode.flag);
}
