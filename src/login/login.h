// The password gate of the full program.
#pragma once

// Asks for the password until the right one is typed, then leaves a cleared screen. Ends the program
// with status 1 when input ends first. The setting is loaded before (load_password_setting_or_exit);
// without one no password opens the gate.
void Login();
