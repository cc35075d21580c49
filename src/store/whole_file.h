// Whole-file reads and crash-safe whole-file writes, over the platform's own file interface.
#pragma once

#include <cstddef>
#include <span>

enum class file_error {
    none,
    no_permission,  // the file or its folder may not be written
    disk_full,
    too_large,      // past the file-size limit
    missing_folder,
    other,
};

inline constexpr long whole_file_missing = -1;     // there is no such file
inline constexpr long whole_file_unopenable = -2;  // the file is there but cannot be opened

// Reads at most buffer.size() bytes from the start of the file. Returns the number of bytes read,
// or whole_file_missing / whole_file_unopenable when the file cannot be opened.
long read_whole_file(const char* path, std::span<unsigned char> buffer);

// Makes `bytes` the whole content of the file. The old content stays until the new one is whole on disk:
// the bytes go to "<path>.tmp" beside it, are flushed, and that file is renamed over the path.
// On failure the old file is untouched and no temporary file is left.
// owner_only: the new file is readable and writable by its owner alone.
file_error replace_whole_file(const char* path, std::span<const unsigned char> bytes, bool owner_only = false);

// Writes `bytes` whole to standard output, as file content: unconverted, wherever the output goes.
file_error write_standard_output(std::span<const unsigned char> bytes);
