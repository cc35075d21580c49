// The typing of one password entry: keys without echo, one '*' on the screen for each.
#pragma once

#include <span>

// Reads keys until Enter or until `most` keys have been typed; Enter is not stored and shows nothing.
// Every other key, Backspace and both codes of an arrow key included, is stored and shown as '*'
// before the next key is read. `keys` (more than `most` bytes) receives the keys and a NUL after
// them. False when input ended before the entry did.
bool read_password_keys(std::span<char> keys, int most);

// What a person at a terminal types of a password (keys from a terminal): Backspace takes back the last
// key and its '*' (with nothing typed, the bell); and when the attempt before ended by its last key
// (`full_attempt` true on the way in), an Enter typed first is the habit of ending it, not an empty
// attempt, and is passed over. On the way out `full_attempt` says whether this one ended by its last key.
bool read_password_keys_at_terminal(std::span<char> keys, int most, bool& full_attempt);

// Overwrites a buffer that held typed keys, in a way the compiler may not leave out, and whatever the
// console still holds of them.
void forget_keys(std::span<char> keys);
