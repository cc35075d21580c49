// What the user is told of the catalogue's file. The store only returns what a lock, a load or a save
// found; the sentences are composed here, once, for the programs' screen and the tools' error lines alike.
#pragma once

#include "store/data_file.h"

// Why reading or writing a file failed, in a few words.
const char* file_read_reason(file_error error);
const char* file_write_reason(file_error error);
// Why a lock in the failed state could not be taken.
const char* lock_failure_reason(const file_lock& lock);

// How a program's refusal to start ends its line.
inline constexpr const char* program_refusal_ending = "，程序结束。";

// The one line on standard error that says why the catalogue cannot be held (a lock busy or failed) or
// loaded, for the programs and the tools alike: `speaker` before it (a tool's name and "：", nothing for a
// program), the file by `shown_name` as the messages give it, and `ending` after the reason.
void say_lock_refused(const file_lock& lock, const char* shown_name, const char* speaker, const char* ending);
void say_load_refused(const catalogue_load& loaded, const char* shown_name, const char* speaker, const char* ending);

// The programs' start, before anything is shown: holds the catalogue, or says in one line on standard
// error why it cannot and ends the program with status 1. `shown_name` is the name as the messages give it.
void lock_data_file_or_exit(const char* path, const char* shown_name);

// The programs' load: load_catalogue, or one line on standard error naming the file and the reason, then
// status 1.
void load();

// The start of the programs that keep the data file: locked, loaded, and what a signal's end would lose
// saved first (save_before_ending); any refusal ends the program before anything is shown.
void open_catalogue_or_exit();

// Whether the table holds a change that the data file does not: each change a dialogue accepts marks it
// (a book whose last field was taken, a deletion confirmed, a field changed, a sort), and a save that
// succeeds clears it. What the ways out of a program look at before they end it.
void mark_unsaved_change();
bool has_unsaved_changes();

// Makes slots 1 to N the whole content of the file. A save that fails says so (report_failed_save) and
// leaves the old file, the table and `count` as they were.
void save(int N);

// The last words of a program that Ctrl-C, SIGTERM or SIGHUP ends (console_on_ending): when the table holds
// changes the data file does not, slots 1 to N are saved, and one line says how many books that kept or
// why it could not. Nothing to save, nothing said.
void save_before_ending(int N);

// The line a failed save shows: the reason, and that the books stay in memory. A file that lies elsewhere
// than the current folder is named in the line.
void say_failed_save(file_error error, const char* file_name = nullptr);

// What a failed save tells the user: one line with the reason (the books stay in memory), then the pause
// prompt and a key, so that the line is read before anything clears the screen. Nothing when it succeeded.
void report_failed_save(file_error error, const char* file_name = nullptr);

// Key 8 of the programs that save: whether the program may end (the menu loop then plays the farewell):
// yes, unless the table holds changes that the last save could not write. Then that save is tried once
// more; if it fails again the user is told why and asked whether to leave all the same ('1') or go back to
// the menu ('0', to free space or mend the folder and leave again).
bool may_leave_after_last_save();
