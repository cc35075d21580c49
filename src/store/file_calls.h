// The whole-file layer's own half that both platforms share, and the few calls of the platform's file
// interface it goes through: one table of function pointers, the platform's own calls by default, that a
// test may swap an entry of, so that a full disk, a read error or a rename refused for a moment reach a
// save or a load in-process. Only the store and its tests include this.
#pragma once

#include "store/whole_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#ifdef _WIN32
using path_char = wchar_t;  // paths reach the file system as UTF-16
#else
using path_char = char;
#endif

using native_file = std::intptr_t;  // a descriptor, or a HANDLE's value
inline constexpr native_file no_file = -1;  // -1 and INVALID_HANDLE_VALUE alike
using system_error = unsigned long;  // errno, or a Windows error code; 0 when the call succeeded

// What one read or write moved: `bytes`, or the reason it failed.
struct transfer {
    std::size_t bytes = 0;
    system_error error = 0;
};

struct file_calls_table {
    // At most `size` bytes of an open input; no bytes and no error at its end.
    transfer (*read)(native_file file, unsigned char* data, std::size_t size);
    // At most `size` bytes to an open file.
    transfer (*write)(native_file file, const unsigned char* data, std::size_t size);
    // What was written to the file, on its disk.
    system_error (*flush)(native_file file);
    // Closes the file; a delayed write error may show here.
    system_error (*close)(native_file file);
    // Puts a save's temporary file in the place of its target, over the old file.
    system_error (*rename)(const path_char* from, const path_char* to);
    // Takes the exclusive lock of an open file, without waiting for another holder.
    system_error (*lock)(native_file file);
    // Waits between the tries of a rename that the system refused for a moment.
    void (*pause)(int milliseconds);
};

// The calls in use: the platform's own unless a test has swapped one.
extern file_calls_table file_calls;

// What a platform's error code means to the user. One per platform.
file_error error_from_system(system_error code);
// Whether a lock refused with this code is held by another process. One per platform.
bool held_elsewhere(system_error code);
// Whether two open files are the same file. One per platform.
bool same_file(native_file one, native_file other);

// An open file, closed on every way out of the function that opened it.
class open_file {
public:
    explicit open_file(native_file file) : file_(file) {}
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    ~open_file() {
        if (is_open()) file_calls.close(file_);
    }
    bool is_open() const { return file_ != no_file; }
    native_file get() const { return file_; }
    // Closes now: 0, or why the close failed.
    system_error close() {
        native_file file = file_;
        file_ = no_file;
        return file_calls.close(file);
    }
    // Takes another file in place of this one.
    void reset(native_file file) {
        if (is_open()) file_calls.close(file_);
        file_ = file;
    }
    // Keeps the file open past this object.
    native_file release() {
        native_file file = file_;
        file_ = no_file;
        return file;
    }

private:
    native_file file_;
};

// ASCII as a path's characters, at compile time.
template <std::size_t N>
consteval std::array<path_char, N> path_text(const char (&ascii)[N]) {
    std::array<path_char, N> text{};
    for (std::size_t k = 0; k < N; ++k) text[k] = static_cast<path_char>(ascii[k]);
    return text;
}

// A save's temporary file is "<name>.save-" and six letters or digits; a lock file is "<name>.lock".
inline constexpr auto save_marker = path_text(".save-");
inline constexpr std::size_t save_marker_length = save_marker.size() - 1;
inline constexpr std::size_t save_unique_length = 6;
inline constexpr auto save_template = path_text(".save-XXXXXX");  // mkstemp's X's, one for each character
inline constexpr auto lock_suffix = path_text(".lock");
static_assert(save_template.size() - 1 == save_marker_length + save_unique_length);

// Whether `entry`, a name in the folder of the file whose last name is `base`, is a temporary file of a save
// of that file.
bool is_own_leftover(const path_char* entry, const path_char* base);

// Writes every byte: none, or why not.
file_error write_all(native_file file, std::span<const unsigned char> bytes);

// Reads an open input to its end.
whole_file_read read_to_end(native_file file, std::span<unsigned char> buffer);

// Reads an open regular file of `length` bytes whole into `buffer`, into `result` (which holds what the
// caller learnt of the file): a file longer than the buffer is not read, too_large with its length.
whole_file_read read_whole_length(native_file file, std::uint64_t length, std::span<unsigned char> buffer,
                                  whole_file_read result);

// Holds the lock of the open lock file `lock` of `path` for the rest of the process, or says why not; once
// held, what killed saves of `path` left is removed. A lock file this process holds already is held.
file_lock hold_for_the_process(open_file& lock, const char* path);
