// The colour animations that open and close a run of the program.
#pragma once

// What the editions play differently; the defaults are the full program's animation.
struct welcome_options {
    bool blank_after_tabs = true;  // "\t 迎" rather than "\t迎"
    bool closing_pause = true;     // 200 ms more after the last character
};

// Spells out the greeting one character at a time, the window changing colour with each character.
// The screen is not cleared first. Leaves bright white on black ("F") behind.
void welcome(welcome_options options = {});

// Clears the screen, spells out the thanks in the same manner, shows the credit line and ends the
// process with status 0.
[[noreturn]] void quit();
