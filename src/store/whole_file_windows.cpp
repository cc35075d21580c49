// Whole-file reads and crash-safe replaces over the Windows file interface. Paths are GBK byte strings
// inside the program, as on a Chinese system; they reach the file system as UTF-16.
#include "store/whole_file.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr UINT gbk_code_page = 936;
constexpr int path_capacity = 4096;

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
    default: return file_error::other;
    }
}

// The GBK path as UTF-16, with room left for `reserve` more characters. False when it does not fit or is
// no valid GBK.
bool wide_path(const char* path, wchar_t (&wide)[path_capacity], int reserve) {
    int length = MultiByteToWideChar(gbk_code_page, MB_ERR_INVALID_CHARS, path, -1, wide, path_capacity - reserve);
    return length > 0;
}

// A handle closed on every way out of the function that opened it.
class file_handle {
public:
    explicit file_handle(HANDLE handle) : handle_(handle) {}
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    ~file_handle() {
        if (is_open()) CloseHandle(handle_);
    }
    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

bool write_all(HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_HANDLE_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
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

}  // namespace

long read_whole_file(const char* path, std::span<unsigned char> buffer) {
    wchar_t wide[path_capacity];
    if (!wide_path(path, wide, 0)) return whole_file_unopenable;
    file_handle file(CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_open()) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? whole_file_missing : whole_file_unopenable;
    }
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        std::size_t left = buffer.size() - filled;
        DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.data() + filled, piece, &got, nullptr) || got == 0) break;
        filled += got;
    }
    return static_cast<long>(filled);
}

file_error replace_whole_file(const char* path, std::span<const unsigned char> bytes, bool owner_only) {
    constexpr wchar_t suffix[] = L".tmp";
    constexpr int suffix_length = static_cast<int>(sizeof suffix / sizeof suffix[0]) - 1;
    wchar_t target[path_capacity];
    if (!wide_path(path, target, suffix_length)) return file_error::other;
    wchar_t temporary[path_capacity];
    std::memcpy(temporary, target, sizeof target);
    std::memcpy(temporary + lstrlenW(temporary), suffix, sizeof suffix);

    owner_only_security security;
    SECURITY_ATTRIBUTES* attributes = nullptr;
    if (owner_only) {
        if (!security.build()) return error_from_code(GetLastError());
        attributes = security.attributes();
    }

    // A file marked read-only is not replaced, as it would not be overwritten.
    DWORD existing = GetFileAttributesW(target);
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) != 0)
        return file_error::no_permission;

    // A leftover of an interrupted save goes first: an existing file would keep its own permissions.
    DeleteFileW(temporary);
    file_handle file(CreateFileW(temporary, GENERIC_WRITE, 0, attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_open()) return error_from_code(GetLastError());
    if (!write_all(file.get(), bytes.data(), bytes.size()) || !FlushFileBuffers(file.get()) || !file.close()) {
        DWORD code = GetLastError();
        if (file.is_open()) file.close();
        DeleteFileW(temporary);
        return error_from_code(code);
    }
    if (!MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(temporary);
        return error_from_code(code);
    }
    return file_error::none;
}

file_error write_standard_output(std::span<const unsigned char> bytes) {
    return write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size()) ? file_error::none
                                                                                 : error_from_code(GetLastError());
}
