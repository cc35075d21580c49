// Whole-file reads, crash-safe replaces and the catalogue's lock over the Windows file interface. Paths are
// UTF-8, as file names are on POSIX, so a name in any script can be given (the tools take theirs from the
// wide command line); they reach the file system as UTF-16.
#include "store/file_calls.h"
#include "store/whole_file.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace {

constexpr int path_capacity = 4096;
constexpr std::size_t marker_length = save_marker_length;
constexpr std::size_t unique_length = save_unique_length;
constexpr int reserve_for_names = 16;  // room kept behind a path for the temporary and lock names' endings
// Antivirus and indexers open a new file for a moment: a rename they keep from its place is tried again,
// up to a second.
constexpr int rename_tries = 20;
constexpr int rename_pause_ms = 50;

HANDLE handle_of(native_file file) { return reinterpret_cast<HANDLE>(file); }
native_file file_of(HANDLE handle) { return reinterpret_cast<native_file>(handle); }

// The system's calls.
transfer read_file(native_file file, unsigned char* data, std::size_t size) {
    DWORD got = 0;
    if (ReadFile(handle_of(file), data, static_cast<DWORD>(size), &got, nullptr)) return {got};
    DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE) return {};  // the writer is done: the end of the input
    return {0, code};
}

transfer write_file(native_file file, const unsigned char* data, std::size_t size) {
    DWORD written = 0;
    if (WriteFile(handle_of(file), data, static_cast<DWORD>(size), &written, nullptr)) return {written};
    return {0, GetLastError()};
}

system_error flush_file(native_file file) { return FlushFileBuffers(handle_of(file)) ? 0 : GetLastError(); }

system_error close_file(native_file file) { return CloseHandle(handle_of(file)) ? 0 : GetLastError(); }

system_error rename_file(const wchar_t* from, const wchar_t* to) {
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : GetLastError();
}

system_error lock_file(native_file file) {
    OVERLAPPED whole{};
    return LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)
               ? 0
               : GetLastError();
}

void pause_for(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

file_error error_from_code(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return file_error::no_permission;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return file_error::disk_full;
    case ERROR_FILE_TOO_LARGE: return file_error::too_large;
    case ERROR_FILE_NOT_FOUND:  // creating a new file: some part of its path, the drive too, is missing
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:  // a drive without its disc
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return file_error::missing_folder;
    case ERROR_IO_DEVICE:
    case ERROR_CRC: return file_error::read_failed;
    default: return file_error::other;
    }
}

// The UTF-8 path as UTF-16, with room left for `reserve` more characters. False when it does not fit or
// is no valid UTF-8.
bool wide_path(const char* path, wchar_t (&wide)[path_capacity], int reserve) {
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, path_capacity - reserve);
    return length > 0;
}

// A security descriptor whose list grants the current user alone full access, inherited from nothing.
class owner_only_security {
public:
    bool build() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        DWORD size = 0;
        BOOL got = GetTokenInformation(token, TokenUser, user_, sizeof user_, &size);
        CloseHandle(token);
        if (!got) return false;
        PSID user = reinterpret_cast<TOKEN_USER*>(user_)->User.Sid;
        return InitializeAcl(reinterpret_cast<ACL*>(acl_), sizeof acl_, ACL_REVISION) &&
               AddAccessAllowedAce(reinterpret_cast<ACL*>(acl_), ACL_REVISION, FILE_ALL_ACCESS, user) &&
               InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorOwner(&descriptor_, user, FALSE) &&
               SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<ACL*>(acl_), FALSE) &&
               SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    SECURITY_ATTRIBUTES* attributes() {
        attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
        return &attributes_;
    }

private:
    alignas(8) unsigned char user_[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    alignas(8) unsigned char acl_[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// A save's own temporary file: deleted on every way out unless it was moved into place.
class temporary_file {
public:
    temporary_file() = default;
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() {
        if (!created_) return;
        DWORD code = GetLastError();  // the failure's own reason outlives the cleanup
        if (file_.is_open()) file_.close();
        DeleteFileW(name_);
        SetLastError(code);
    }
    // Creates "<target>.save-" and six characters, a name no file has yet; false with the last error set.
    bool create(const wchar_t* target, SECURITY_ATTRIBUTES* attributes) {
        std::size_t length = static_cast<std::size_t>(lstrlenW(target));
        if (length + marker_length + unique_length + 1 > path_capacity) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::memcpy(name_, target, length * sizeof(wchar_t));
            std::memcpy(name_ + length, save_marker.data(), marker_length * sizeof(wchar_t));
            put_unique(name_ + length + marker_length, attempt);
            name_[length + marker_length + unique_length] = L'\0';
            // CREATE_NEW fails on any name already taken, a link's included: nothing is followed.
            file_.reset(file_of(CreateFileW(name_, GENERIC_WRITE, 0, attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
            if (file_.is_open()) {
                created_ = true;
                return true;
            }
            DWORD code = GetLastError();
            if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return false;
        }
        return false;
    }
    native_file get() const { return file_.get(); }
    system_error close() { return file_.close(); }
    system_error move_to(const wchar_t* target) {
        for (int tries = 1;; ++tries) {
            system_error error = file_calls.rename(name_, target);
            if (error == 0) break;
            bool held_for_a_moment = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
            if (!held_for_a_moment || tries == rename_tries) return error;
            file_calls.pause(rename_pause_ms);
        }
        created_ = false;
        return 0;
    }

private:
    // Six letters and digits, as mkstemp puts them, from the clock, the process and the attempt.
    static void put_unique(wchar_t* out, int attempt) {
        static constexpr wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        unsigned long long mixed = static_cast<unsigned long long>(now.QuadPart) ^
                                   (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                                   static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ull;
        mixed ^= mixed >> 31;
        mixed *= 0xBF58476D1CE4E5B9ull;
        mixed ^= mixed >> 29;
        for (std::size_t k = 0; k < unique_length; ++k) {
            out[k] = alphabet[mixed % 62];
            mixed /= 62;
        }
    }

    wchar_t name_[path_capacity] = {};
    open_file file_{no_file};
    bool created_ = false;
};

// The file a path stands for: the path itself, or the final target of a link. `exists` tells whether
// there is a file there now, `attributes` are its attributes then.
file_error resolve_target(const wchar_t* path, wchar_t (&target)[path_capacity], bool& exists, DWORD& attributes) {
    exists = false;
    attributes = GetFileAttributesW(path);
    lstrcpynW(target, path, path_capacity);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? file_error::none : error_from_code(code);
    }
    exists = true;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return file_error::none;
    open_file link(file_of(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (!link.is_open()) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? file_error::dangling_link
                                                                             : error_from_code(code);
    }
    DWORD length = GetFinalPathNameByHandleW(handle_of(link.get()), target, path_capacity - reserve_for_names,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path_capacity - reserve_for_names) return file_error::other;
    attributes = GetFileAttributesW(target);
    return file_error::none;
}

// A path on a drive that is not there (or holds no disc) fails as one through a missing folder does: the
// drive's root tells the two apart.
file_error missing_part(file_error error, const wchar_t* path) {
    if (error != file_error::missing_folder) return error;
    if (std::wcsncmp(path, L"\\\\?\\", 4) == 0) path += 4;
    bool letter = (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    if (!letter || path[1] != L':' || (path[2] != L'\\' && path[2] != L'/')) return error;
    const wchar_t root[] = {path[0], L':', L'\\', L'\0'};
    return GetFileAttributesW(root) == INVALID_FILE_ATTRIBUTES ? file_error::missing_drive : error;
}

// Where the saves of a path go, and so its lock file and their leftovers: beside a link's target when that
// is a file, otherwise beside the path itself.
bool place_of_saves(const char* path, wchar_t (&place)[path_capacity]) {
    wchar_t given[path_capacity];
    if (!wide_path(path, given, reserve_for_names)) return false;
    bool exists = false;
    DWORD attributes = 0;
    if (resolve_target(given, place, exists, attributes) == file_error::none && exists &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return true;
    lstrcpynW(place, given, path_capacity);
    return true;
}

}  // namespace

file_calls_table file_calls = {read_file, write_file, flush_file, close_file, rename_file, lock_file, pause_for};

file_error error_from_system(system_error code) { return error_from_code(code); }

bool held_elsewhere(system_error code) { return code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION; }

bool same_file(native_file one, native_file other) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return GetFileInformationByHandle(handle_of(one), &first) && GetFileInformationByHandle(handle_of(other), &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

whole_file_read read_whole_file(const char* path, std::span<unsigned char> buffer) {
    whole_file_read result;  // the access list is not looked at: nobody counts as another writer or owner
    wchar_t wide[path_capacity];
    if (!wide_path(path, wide, 0)) return {file_error::other};
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        result.error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? file_error::missing
                                                                                     : error_from_code(code);
        return result;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {file_error::not_regular};
    open_file file(file_of(CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.is_open()) {
        DWORD code = GetLastError();
        bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) return {file_error::dangling_link};
        result.error = code == ERROR_FILE_NOT_FOUND ? file_error::missing : error_from_code(code);
        return result;
    }
    if (GetFileType(handle_of(file.get())) != FILE_TYPE_DISK) return {file_error::not_regular};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_of(file.get()), &size)) return {file_error::read_failed};
    return read_whole_length(file.get(), static_cast<std::uint64_t>(size.QuadPart), buffer, result);
}

// The folder's access list decides, which no call short of making a file there tells: the save says so.
file_error check_replaceable(const char*) { return file_error::none; }

file_error replace_whole_file(const char* path, std::span<const unsigned char> bytes, bool owner_only) {
    wchar_t given[path_capacity];
    if (!wide_path(path, given, reserve_for_names)) return file_error::other;
    wchar_t target[path_capacity];
    bool exists = false;
    DWORD attributes = 0;
    if (file_error error = resolve_target(given, target, exists, attributes); error != file_error::none)
        return missing_part(error, target);

    owner_only_security security;
    SECURITY_ATTRIBUTES* security_attributes = nullptr;
    if (owner_only) {
        if (!security.build()) return error_from_code(GetLastError());
        security_attributes = security.attributes();
    }

    // A file marked read-only is not replaced, as it would not be overwritten.
    if (exists && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return file_error::no_permission;

    temporary_file temporary;
    if (!temporary.create(target, security_attributes)) return missing_part(error_from_code(GetLastError()), target);
    if (file_error error = write_all(temporary.get(), bytes); error != file_error::none) return error;
    if (system_error error = file_calls.flush(temporary.get()); error != 0) return error_from_code(error);
    if (system_error error = temporary.close(); error != 0) return error_from_code(error);
    if (system_error error = temporary.move_to(target); error != 0) return error_from_code(error);
    return file_error::none;
}

// A console's Ctrl-C ends a program on a thread of its own, while the save's handle still holds the file:
// what a killed save leaves, the next save of that file removes.
void remove_save_in_progress() {}

file_lock lock_whole_file(const char* path) {
    wchar_t lock_name[path_capacity];
    if (!place_of_saves(path, lock_name)) return {lock_state::failed, file_error::other};
    std::size_t length = static_cast<std::size_t>(lstrlenW(lock_name));
    std::memcpy(lock_name + length, lock_suffix.data(), sizeof lock_suffix);

    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    open_file lock(file_of(CreateFileW(lock_name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    // A lock file someone else made may be readable only; a lock on it holds all the same.
    if (!lock.is_open() && GetLastError() == ERROR_ACCESS_DENIED)
        lock.reset(file_of(CreateFileW(lock_name, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    if (!lock.is_open()) {
        DWORD code = GetLastError();
        bool no_lock_file = GetFileAttributesW(lock_name) == INVALID_FILE_ATTRIBUTES;
        // No folder to take a lock file (a drive not there), or one that may not: nothing can be saved there.
        if (error_from_code(code) == file_error::missing_folder) return {lock_state::read_only, file_error::missing_folder};
        if (code == ERROR_WRITE_PROTECT || (code == ERROR_ACCESS_DENIED && no_lock_file))
            return {lock_state::read_only, file_error::no_permission};
        return {lock_state::failed, error_from_code(code)};
    }
    BY_HANDLE_FILE_INFORMATION status;
    if (GetFileType(handle_of(lock.get())) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle_of(lock.get()), &status) ||
        (status.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return {lock_state::failed, file_error::not_regular};
    return hold_for_the_process(lock, path);
}

// A save still writing keeps its temporary file open without sharing its deletion, so only what killed
// saves left can be deleted.
void remove_leftover_saves(const char* path) {
    wchar_t place[path_capacity];
    if (!place_of_saves(path, place)) return;
    // The folder part, and the pattern of the saves' own names beside the file.
    wchar_t* base = place;
    for (wchar_t* c = place; *c != L'\0'; ++c)
        if (*c == L'\\' || *c == L'/' || *c == L':') base = c + 1;
    wchar_t name[path_capacity];
    std::size_t length = static_cast<std::size_t>(lstrlenW(place));
    if (length + marker_length + 2 > path_capacity) return;
    std::memcpy(name, place, length * sizeof(wchar_t));
    std::memcpy(name + length, save_marker.data(), marker_length * sizeof(wchar_t));
    name[length + marker_length] = L'*';
    name[length + marker_length + 1] = L'\0';
    wchar_t base_name[path_capacity];
    lstrcpynW(base_name, base, path_capacity);
    std::size_t folder_length = static_cast<std::size_t>(base - place);

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(name, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // Only files of our own naming: a link or a folder of that name is someone else's.
        constexpr DWORD not_ours = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((found.dwFileAttributes & not_ours) != 0 || !is_own_leftover(found.cFileName, base_name)) continue;
        std::size_t entry_length = static_cast<std::size_t>(lstrlenW(found.cFileName));
        if (folder_length + entry_length + 1 > path_capacity) continue;
        std::memcpy(name + folder_length, found.cFileName, (entry_length + 1) * sizeof(wchar_t));
        DeleteFileW(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

whole_file_read read_whole_input(const char* path, std::span<unsigned char> buffer) {
    if (path == nullptr) return read_to_end(file_of(GetStdHandle(STD_INPUT_HANDLE)), buffer);
    wchar_t wide[path_capacity];
    if (!wide_path(path, wide, 0)) return {file_error::other};
    open_file input(file_of(CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!input.is_open() || GetFileType(handle_of(input.get())) == FILE_TYPE_DISK) return read_whole_file(path, buffer);
    return read_to_end(input.get(), buffer);
}

whole_output write_whole_output(const char* path, std::span<const unsigned char> bytes) {
    wchar_t wide[path_capacity];
    if (!wide_path(path, wide, 0)) return {file_error::other};
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {file_error::not_regular};
    // A device or a pipe (NUL, a named pipe) is written as it stands.
    open_file output(file_of(CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (output.is_open() && GetFileType(handle_of(output.get())) != FILE_TYPE_DISK) return {write_all(output.get(), bytes)};
    output.reset(no_file);
    remove_leftover_saves(path);
    return {replace_whole_file(path, bytes)};
}

file_error write_standard_output(std::span<const unsigned char> bytes) {
    return write_all(file_of(GetStdHandle(STD_OUTPUT_HANDLE)), bytes);
}
