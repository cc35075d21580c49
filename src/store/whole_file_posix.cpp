#include "store/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

file_error error_from_errno(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS: return file_error::no_permission;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return file_error::disk_full;
    case EFBIG: return file_error::too_large;
    case ENOENT:
    case ENOTDIR: return file_error::missing_folder;
    default: return file_error::other;
    }
}

// A descriptor closed on every way out of the function that opened it.
class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and tells whether the close itself succeeded (it may report a delayed write error).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no failure of the save.
void sync_folder_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    char folder[4096] = ".";
    if (slash != nullptr) {
        std::size_t length = static_cast<std::size_t>(slash - path);
        if (length == 0) length = 1;  // the root folder
        if (length >= sizeof folder) return;
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    descriptor dir(::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

long read_whole_file(const char* path, std::span<unsigned char> buffer) {
    descriptor fp(::open(path, O_RDONLY | O_CLOEXEC));
    if (fp.get() < 0) return errno == ENOENT ? whole_file_missing : whole_file_unopenable;
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t got = ::read(fp.get(), buffer.data() + filled, buffer.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the end, or a read error: keep what came whole
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long>(filled);
}

file_error replace_whole_file(const char* path, std::span<const unsigned char> bytes, bool owner_only) {
    // Past a file-size limit the write must fail with EFBIG, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // A file the user may not write keeps its content, as it would if it were rewritten in place.
    if (::access(path, F_OK) == 0 && ::access(path, W_OK) != 0) return error_from_errno(errno);

    char temporary[4096];
    if (std::strlen(path) + 5 > sizeof temporary) return file_error::other;
    std::strcpy(temporary, path);
    std::strcat(temporary, ".tmp");

    mode_t mode = owner_only ? 0600 : 0666;
    descriptor fp(::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fp.get() < 0) return error_from_errno(errno);
    if (owner_only && ::fchmod(fp.get(), 0600) != 0) {
        int code = errno;
        ::unlink(temporary);
        return error_from_errno(code);
    }
    if (!write_all(fp.get(), bytes.data(), bytes.size()) || ::fsync(fp.get()) != 0 || !fp.close()) {
        int code = errno;
        ::unlink(temporary);
        return error_from_errno(code);
    }
    if (::rename(temporary, path) != 0) {
        int code = errno;
        ::unlink(temporary);
        return error_from_errno(code);
    }
    sync_folder_of(path);
    return file_error::none;
}

file_error write_standard_output(std::span<const unsigned char> bytes) {
    return write_all(STDOUT_FILENO, bytes.data(), bytes.size()) ? file_error::none : error_from_errno(errno);
}
