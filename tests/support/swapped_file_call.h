// One entry of the store's table of file calls replaced for the life of this object, then put back:
// how a test makes a disk full, a read fail or a rename refused for a moment, in-process.
#pragma once

#include "store/file_calls.h"

template <class Call>
class swapped_file_call {
public:
    swapped_file_call(Call file_calls_table::*entry, Call replacement) : entry_(entry), saved_(file_calls.*entry) {
        file_calls.*entry_ = replacement;
    }
    swapped_file_call(const swapped_file_call&) = delete;
    swapped_file_call& operator=(const swapped_file_call&) = delete;
    ~swapped_file_call() { file_calls.*entry_ = saved_; }
    // The platform's own call, for a replacement that fails only some calls.
    Call original() const { return saved_; }

private:
    Call file_calls_table::*entry_;
    Call saved_;
};

// The platform's own calls, for replacements that pass some calls on.
inline const file_calls_table platform_file_calls = file_calls;

// Replacements that fail as a disk or a file system does.
template <system_error code>
transfer failing_write(native_file, const unsigned char*, std::size_t) {
    return {0, code};
}
inline transfer write_taking_nothing(native_file, const unsigned char*, std::size_t) { return {}; }
template <system_error code>
system_error failing_flush(native_file) {
    return code;
}
// The file is closed all the same; the close reports what a delayed write found.
template <system_error code>
system_error failing_close(native_file file) {
    platform_file_calls.close(file);
    return code;
}

// The locks asked of the system (or of a replacement below) since the test set it to 0.
inline int lock_calls = 0;
template <system_error code>
system_error refused_lock(native_file) {
    ++lock_calls;
    return code;
}
inline system_error counted_lock(native_file file) {
    ++lock_calls;
    return platform_file_calls.lock(file);
}
