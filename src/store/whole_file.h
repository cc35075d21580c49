// Whole-file reads and crash-safe whole-file writes over the platform's own file interface, and the lock
// that keeps a second program off a file while one has it open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// What went wrong with a file; every whole-file function answers with one of these.
enum class file_error {
    none,
    missing,         // there is no such file
    no_permission,   // the file or its folder may not be read or written
    disk_full,
    too_large,       // a write past the file-size limit, or a file longer than the reader has room for
    missing_folder,
    missing_drive,   // the drive the path names is not there, or holds no disc
    not_regular,     // a folder, a FIFO, a device: no file of bytes
    dangling_link,   // a symbolic link to nothing
    read_failed,     // an input/output error partway
    other,
};

struct whole_file_read {
    file_error error = file_error::none;
    std::size_t size = 0;            // the bytes placed in the buffer
    // The file's whole length. When error is too_large: past the buffer where the length is known (a regular
    // file), 0 where it is not (a pipe, a FIFO, a device: not read to its end).
    std::uint64_t file_size = 0;
    bool others_may_write = false;   // writable by its group or by everyone
    bool foreign_owner = false;      // owned by neither the user running the program nor the administrator
};

// Reads the whole file into `buffer`. A file longer than the buffer is not read: too_large, with its length.
// Never waits on a FIFO or a device; only a regular file is read.
whole_file_read read_whole_file(const char* path, std::span<unsigned char> buffer);

// Reads a CSV or other input whole into `buffer`, from standard input when `path` is null. A regular file is
// read as read_whole_file reads it; a FIFO, a pipe or a character device is read until it ends (waiting
// for it, as the user asked for it by name); a folder or anything else is not_regular.
whole_file_read read_whole_input(const char* path, std::span<unsigned char> buffer);

// Makes `bytes` the whole content of the file. The old content stays until the new one is whole on disk:
// the bytes go to a temporary file of this save's own beside it ("<name>.save-" and six characters,
// created exclusively), which takes the old file's mode and owner, is flushed and renamed over the file.
// A symbolic link is kept and its target replaced. On failure the old file is untouched and the temporary
// file removed; no other file is touched.
// owner_only: the new file is readable and writable by its owner alone.
file_error replace_whole_file(const char* path, std::span<const unsigned char> bytes, bool owner_only = false);

// For a signal handler about to end the program: removes the temporary file of the save being written
// now, if any, so that a save cut short by a signal leaves nothing behind. Safe in a signal handler.
void remove_save_in_progress();

// Whether replace_whole_file may write there, as far as can be told before: the file (if any) and the folder
// its temporary file goes to may be written by the user. For a tool that asks for something before it saves.
file_error check_replaceable(const char* path);

enum class lock_state {
    held,        // this process holds the file until it ends
    busy,        // another process holds it
    read_only,   // the lock file cannot be made: its folder is missing or may not be written, so nothing
                 // can be saved there either
    failed,      // the lock file cannot be used; `error` says why
};

struct file_lock {
    lock_state state = lock_state::failed;
    file_error error = file_error::none;
};

// Holds an exclusive lock on "<path>.lock" (beside a symbolic link's target), created if missing and never
// removed, for the rest of the process; the system releases it when the process ends, however it ends.
// Once held, the temporary files that killed saves of `path` left behind are removed.
file_lock lock_whole_file(const char* path);

// Removes what killed saves of `path` left: this user's files of the temporary files' own naming that no
// save still writes (a save holds its temporary file until it is in place), nothing else; so it is safe
// with the lock or without it.
void remove_leftover_saves(const char* path);

// Writes `bytes` whole where a shell's "> FILE" would put them, judging a symbolic link's target: into a
// FIFO or a character device as it stands (no temporary file, no rename); a regular file, or none yet, is
// replaced by replace_whole_file once the leftovers of killed saves of it are removed (a link to nothing
// yet makes its target, as the shell does); anything else (a folder, a block device, a socket) is
// not_regular and is left alone.
struct whole_output {
    file_error error = file_error::none;
    bool standard_output = false;  // the FIFO or device written is this process's standard output itself
};
whole_output write_whole_output(const char* path, std::span<const unsigned char> bytes);

// Writes `bytes` whole to standard output, as file content: unconverted, wherever the output goes. Neither
// a file-size limit nor a reader that is gone ends the program: the write fails instead.
file_error write_standard_output(std::span<const unsigned char> bytes);
