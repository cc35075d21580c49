// The login password setting: one hash line in the file "vandrel.passwd" beside the data file.
// Without that file the setting of a fresh installation applies; any other trouble with the file stops
// the program, never opening the gate with the default.
#pragma once

#include "store/whole_file.h"

#include <cstddef>

inline constexpr const char* password_file_name = "vandrel.passwd";

// Six keys, as the login asks for.
inline constexpr int password_length = 6;

enum class setting_state {
    ready,               // the file's hash, or the default when there is no file
    dangling_link,       // a symbolic link to nothing: the setting may be on a medium not there now
    unreadable,          // the file is there but cannot be read
    not_regular,         // a folder, a FIFO, a device
    writable_by_others,  // its group or everyone may write it: anyone could have put a hash there
    foreign_owner,       // owned by another user (the administrator aside)
    invalid,             // the file holds no single valid hash line
};

// Reads the setting from the current folder and keeps it for password_accepts.
setting_state load_password_setting();

// The one line on standard error that tells why a setting is refused; `ending` closes it, as "程序结束" or
// "密码未修改".
void report_refused_setting(setting_state state, const char* ending);

// The full program's start, before the welcome: loads the setting, or says why not and ends with status 1.
void load_password_setting_or_exit();

// The password tool's start, before it asks for anything: the setting held for this process (a lock file
// beside it), so that two tools never write it at once, and loaded; a damaged setting is what the tool
// mends, one that cannot be trusted is not replaced, and a folder the setting cannot be written to is told
// now, not after the password is typed. Otherwise one line on standard error says why, then status 1.
void take_password_setting_for_change_or_exit();

// What the password tool says when the new setting cannot be written.
inline constexpr const char* setting_not_written = "无法写入密码设置文件，密码未修改。";

// True when `typed` is the password of the setting last loaded.
bool password_accepts(const char* typed);

// Makes the setting for a new password (a fresh salted hash) the whole file, readable by its owner alone;
// the old setting stays in force until the new one is whole on disk. other: no hash could be made.
file_error save_password_setting(const char* password);
