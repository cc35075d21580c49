// The typing of one password entry: keys without echo, one '*' on the screen for each.
#pragma once

#include <span>

// Reads keys until Enter or until `most` keys have been typed; Enter is not stored and shows nothing.
// Every other key, Backspace and both codes of an arrow key included, is stored and shown as '*'
// before the next key is read. `keys` (more than `most` bytes) receives the keys and a NUL after
// them. False when input ended before the entry did.
bool read_password_keys(std::span<char> keys, int most);

// Overwrites a buffer that held typed keys, in a way the compiler may not leave out, and whatever the
// console still holds of them.
void forget_keys(std::span<char> keys);
