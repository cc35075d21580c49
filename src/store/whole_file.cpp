// The whole-file layer's half that is the same on every platform: the loops of reads and writes, the size
// rule of a whole-file read and the names of the saves' temporary files, over the table of file calls.
#include "store/file_calls.h"

#include <algorithm>

namespace {

// The most one call is given, so that a size fits the narrowest of the platforms' counts.
constexpr std::size_t most_per_call = std::size_t{1} << 30;

std::size_t length_of(const path_char* text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

bool is_letter_or_digit(path_char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The lock stays held for the rest of the process: its file is never closed.
native_file held_lock = no_file;

}  // namespace

bool is_own_leftover(const path_char* entry, const path_char* base) {
    std::size_t base_length = length_of(base);
    if (length_of(entry) != base_length + save_marker_length + save_unique_length) return false;
    const path_char* marker = entry + base_length;
    const path_char* unique = marker + save_marker_length;
    return std::equal(base, base + base_length, entry) && std::equal(marker, unique, save_marker.begin()) &&
           std::all_of(unique, unique + save_unique_length, is_letter_or_digit);
}

file_error write_all(native_file file, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        transfer written = file_calls.write(file, bytes.data(), std::min(bytes.size(), most_per_call));
        if (written.error != 0) return error_from_system(written.error);
        // A file that takes nothing more has no room for it.
        if (written.bytes == 0) return file_error::disk_full;
        bytes = bytes.subspan(written.bytes);
    }
    return file_error::none;
}

whole_file_read read_to_end(native_file file, std::span<unsigned char> buffer) {
    whole_file_read result;
    std::size_t filled = 0;
    for (;;) {
        unsigned char past;
        bool full = filled == buffer.size();
        transfer got = full ? file_calls.read(file, &past, 1)
                            : file_calls.read(file, buffer.data() + filled, std::min(buffer.size() - filled, most_per_call));
        if (got.error != 0) {
            result.error = file_error::read_failed;
            return result;
        }
        if (got.bytes == 0) break;
        if (full) {
            result.error = file_error::too_large;
            result.file_size = 0;  // not read to its end: its length is not known
            return result;
        }
        filled += got.bytes;
    }
    result.size = filled;
    result.file_size = filled;
    return result;
}

whole_file_read read_whole_length(native_file file, std::uint64_t length, std::span<unsigned char> buffer,
                                  whole_file_read result) {
    result.file_size = length;
    if (length > buffer.size()) {
        result.error = file_error::too_large;
        return result;
    }
    // One byte more than the buffer holds tells a file that grew too long since its length was taken.
    whole_file_read read = read_to_end(file, buffer);
    result.error = read.error;
    result.size = read.size;
    if (read.error == file_error::too_large) result.file_size = std::max(result.file_size, read.file_size);
    return result;
}

file_lock hold_for_the_process(open_file& lock, const char* path) {
    // A lock taken again on a second file of this process's would be refused to it, or wait for it.
    if (held_lock != no_file && same_file(held_lock, lock.get())) return {lock_state::held, file_error::none};
    if (system_error error = file_calls.lock(lock.get()); error != 0) {
        if (held_elsewhere(error)) return {lock_state::busy, file_error::none};
        return {lock_state::failed, error_from_system(error)};
    }
    if (held_lock != no_file) file_calls.close(held_lock);
    held_lock = lock.release();
    remove_leftover_saves(path);
    return {lock_state::held, file_error::none};
}
