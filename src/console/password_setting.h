// The login password setting: one hash line in the file "vandrel.passwd" beside the data file.
// Without that file the setting of a fresh installation applies.
#pragma once

#include "store/whole_file.h"

#include <cstddef>

inline constexpr const char* password_file_name = "vandrel.passwd";

// Six keys, as the login asks for.
inline constexpr int password_length = 6;

enum class setting_state {
    ready,       // the file's hash, or the default when there is no file
    unreadable,  // the file is there but cannot be opened
    invalid,     // the file holds no single valid hash line
};

// Reads the setting from the current folder and keeps it for password_accepts.
setting_state load_password_setting();

// True when `typed` is the password of the setting last loaded.
bool password_accepts(const char* typed);

// Makes the setting for a new password (a fresh salted hash) the whole file, readable by its owner alone;
// the old setting stays in force until the new one is whole on disk. other: no hash could be made.
file_error save_password_setting(const char* password);
