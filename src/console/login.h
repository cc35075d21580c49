// The password gate of the full program.
#pragma once

// Asks for the password until the right one is typed, then leaves a cleared screen. Ends the program
// with status 1 when the password setting cannot be used or input ends first.
void Login();
