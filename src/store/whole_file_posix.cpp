#include "store/file_calls.h"
#include "store/whole_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t path_capacity = PATH_MAX;

int descriptor_of(native_file file) { return static_cast<int>(file); }

system_error last_error() { return static_cast<system_error>(errno); }

// The system's calls, each retried where a signal interrupted it.
transfer read_file(native_file file, unsigned char* data, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(descriptor_of(file), data, size);
        if (got >= 0) return {static_cast<std::size_t>(got)};
        if (errno != EINTR) return {0, last_error()};
    }
}

transfer write_file(native_file file, const unsigned char* data, std::size_t size) {
    for (;;) {
        ssize_t written = ::write(descriptor_of(file), data, size);
        if (written >= 0) return {static_cast<std::size_t>(written)};
        if (errno != EINTR) return {0, last_error()};
    }
}

system_error flush_file(native_file file) { return ::fsync(descriptor_of(file)) == 0 ? 0 : last_error(); }

system_error close_file(native_file file) { return ::close(descriptor_of(file)) == 0 ? 0 : last_error(); }

system_error rename_file(const char* from, const char* to) { return ::rename(from, to) == 0 ? 0 : last_error(); }

system_error lock_file(native_file file) {
    while (::flock(descriptor_of(file), LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return last_error();
    return 0;
}

void pause_for(int milliseconds) {
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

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
    case EISDIR:
    case ELOOP:  // a symbolic link where a file of our own must stand
        return file_error::not_regular;
    case EIO: return file_error::read_failed;
    default: return file_error::other;
    }
}

// The name of the temporary file a save is writing now, for a signal handler that ends the program amid
// the save (remove_save_in_progress); null between saves.
char* volatile save_in_progress = nullptr;

// A save's own temporary file: removed on every way out unless it was renamed into place.
class temporary_file {
public:
    // `name` holds the template and receives the unique name.
    // It is held (flock) while it is written, so that a save of the same file in another process can tell it
    // from the leftover of a killed one; removed by such a cleanup in the moment before it was held, it is
    // made anew.
    explicit temporary_file(char* name) : name_(name), file_(no_file) {
        char pattern[path_capacity];
        std::memcpy(pattern, name, std::strlen(name) + 1);
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::memcpy(name, pattern, std::strlen(pattern) + 1);
            int made = ::mkostemp(name, O_CLOEXEC | O_NOFOLLOW);
            if (made < 0) return;
            file_.reset(made);
            // Where the file system keeps no locks, no cleanup can take the file either.
            bool held = ::flock(fd(), LOCK_EX | LOCK_NB) == 0;
            if (!held && errno != EWOULDBLOCK) return;
            struct stat status;
            if (held && ::fstat(fd(), &status) == 0 && status.st_nlink > 0) return;
            file_.reset(no_file);
        }
        errno = EEXIST;
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() {
        if (file_.is_open() || created_) discard();
    }
    bool created() {
        created_ = file_.is_open();
        if (created_) save_in_progress = name_;
        return created_;
    }
    int fd() const { return descriptor_of(file_.get()); }
    native_file file() const { return file_.get(); }
    system_error close() { return file_.close(); }
    system_error rename_to(const char* path) {
        if (system_error error = file_calls.rename(name_, path); error != 0) return error;
        save_in_progress = nullptr;
        created_ = false;
        return 0;
    }

private:
    void discard() {
        int code = errno;  // the failure's own reason outlives the cleanup
        if (file_.is_open()) file_.close();
        ::unlink(name_);
        save_in_progress = nullptr;
        errno = code;
    }
    char* name_;
    open_file file_;
    bool created_ = false;
};

bool copy_text(char* out, std::size_t room, const char* first, const char* second = "") {
    std::size_t a = std::strlen(first);
    std::size_t b = std::strlen(second);
    if (a + b + 1 > room) return false;
    std::memcpy(out, first, a);
    std::memcpy(out + a, second, b + 1);
    return true;
}

// The folder part of a path ("." when there is none) and where its last name begins.
const char* split_folder(const char* path, char (&folder)[path_capacity]) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        copy_text(folder, sizeof folder, ".");
        return path;
    }
    std::size_t length = static_cast<std::size_t>(slash - path);
    if (length == 0) length = 1;  // the root folder
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return slash + 1;
}

// Makes the rename itself durable; a folder that cannot be synced is no failure of the save.
void sync_folder_of(const char* path) {
    char folder[path_capacity];
    split_folder(path, folder);
    int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// The file a path stands for: the path itself, or the target of a symbolic link. `exists` tells whether
// there is a file there now, `status` is its status then.
file_error resolve_target(const char* path, char (&target)[path_capacity], bool& exists, struct stat& status) {
    exists = false;
    if (::lstat(path, &status) != 0) {
        if (errno != ENOENT) return error_from_errno(errno);
        return copy_text(target, sizeof target, path) ? file_error::none : file_error::other;
    }
    if (!S_ISLNK(status.st_mode)) {
        exists = true;
        return copy_text(target, sizeof target, path) ? file_error::none : file_error::other;
    }
    if (::realpath(path, target) == nullptr)
        return errno == ENOENT ? file_error::dangling_link : error_from_errno(errno);
    if (::stat(target, &status) != 0) return error_from_errno(errno);
    exists = true;
    return file_error::none;
}

// Where the saves of a path go, and so its lock file and their leftovers: beside a link's target when that
// is a file; otherwise beside the path itself, so that nothing is made in the folder of a link to nothing,
// to a folder or to a device (loading says what is wrong with those).
bool place_of_saves(const char* path, char (&place)[path_capacity]) {
    bool exists = false;
    struct stat status;
    if (resolve_target(path, place, exists, status) == file_error::none && exists && S_ISREG(status.st_mode)) return true;
    return copy_text(place, sizeof place, path);
}

// The mode a new file gets where there was none: what the user's umask leaves of rw for everyone.
mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

file_calls_table file_calls = {read_file, write_file, flush_file, close_file, rename_file, lock_file, pause_for};

file_error error_from_system(system_error code) { return error_from_errno(static_cast<int>(code)); }

bool held_elsewhere(system_error code) { return code == EWOULDBLOCK; }

bool same_file(native_file one, native_file other) {
    struct stat first;
    struct stat second;
    return ::fstat(descriptor_of(one), &first) == 0 && ::fstat(descriptor_of(other), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

whole_file_read read_whole_file(const char* path, std::span<unsigned char> buffer) {
    whole_file_read result;
    // Non-blocking, so that a FIFO or a device answers at once instead of waiting for a writer.
    int opened = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        int code = errno;
        struct stat link;
        if (code == ENOENT)
            result.error = ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) ? file_error::dangling_link
                                                                               : file_error::missing;
        else
            result.error = error_from_errno(code);
        return result;
    }
    open_file fp(opened);
    struct stat status;
    if (::fstat(opened, &status) != 0) {
        result.error = error_from_errno(errno);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.error = file_error::not_regular;
        return result;
    }
    result.others_may_write = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    result.foreign_owner = status.st_uid != ::geteuid() && status.st_uid != 0;
    return read_whole_length(fp.get(), static_cast<std::uint64_t>(status.st_size), buffer, result);
}

namespace {

// The file a save of `path` replaces, as resolve_target finds it, if the user may write it: a file the user
// may not write keeps its content, as it would if it were rewritten in place.
file_error writable_target(const char* path, char (&target)[path_capacity], bool& exists, struct stat& status) {
    if (file_error error = resolve_target(path, target, exists, status); error != file_error::none) return error;
    if (exists && ::access(target, W_OK) != 0) return error_from_errno(errno);
    return file_error::none;
}

}  // namespace

file_error replace_whole_file(const char* path, std::span<const unsigned char> bytes, bool owner_only) {
    char target[path_capacity];
    bool exists = false;
    struct stat old;
    if (file_error error = writable_target(path, target, exists, old); error != file_error::none) return error;

    char name[path_capacity];
    if (!copy_text(name, sizeof name, target, save_template.data())) return file_error::other;
    temporary_file temporary(name);
    if (!temporary.created()) return error_from_errno(errno);

    // Readable and writable by the user alone (mkstemp's mode) until the content is whole.
    if (file_error error = write_all(temporary.file(), bytes); error != file_error::none) return error;

    // The new file is the old one's in all but content: its owner and group where the system lets us set
    // them (a setgid folder gives a new file the folder's group), then its mode with the setuid, setgid and
    // sticky bits. Both come after the content, since a write by a user without the right to set them
    // clears the setuid and setgid bits, and the mode after the owner, whose change clears them too; a
    // setgid bit for a group the user is not in is cleared by the system.
    struct stat made;
    if (exists && ::fstat(temporary.fd(), &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(temporary.fd(), old.st_uid, old.st_gid) != 0 && made.st_gid != old.st_gid &&
        ::fchown(temporary.fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Refused (only the administrator may give a file away, or a group the user is not in): the new
        // file stays the user's own, in the group the system gave it.
    }
    mode_t mode = owner_only ? 0600 : exists ? (old.st_mode & 07777) : new_file_mode();
    if (::fchmod(temporary.fd(), mode) != 0) return error_from_errno(errno);

    if (system_error error = file_calls.flush(temporary.file()); error != 0) return error_from_system(error);
    if (system_error error = temporary.close(); error != 0) return error_from_system(error);
    if (system_error error = temporary.rename_to(target); error != 0) return error_from_system(error);
    sync_folder_of(target);
    return file_error::none;
}

void remove_save_in_progress() {
    char* name = save_in_progress;
    if (name == nullptr) return;
    int code = errno;
    ::unlink(name);
    errno = code;
}

file_error check_replaceable(const char* path) {
    char target[path_capacity];
    bool exists = false;
    struct stat old;
    if (file_error error = writable_target(path, target, exists, old); error != file_error::none) return error;
    char folder[path_capacity];
    split_folder(target, folder);
    if (::access(folder, W_OK | X_OK) != 0) return error_from_errno(errno);
    return file_error::none;
}

file_lock lock_whole_file(const char* path) {
    char target[path_capacity];
    if (!place_of_saves(path, target)) return {lock_state::failed, file_error::other};
    char lock_name[path_capacity];
    if (!copy_text(lock_name, sizeof lock_name, target, lock_suffix.data())) return {lock_state::failed, file_error::other};

    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int opened = ::open(lock_name, O_RDWR | O_CREAT | flags, 0666);
    // A lock file someone else made may be readable only; a lock on it holds all the same.
    if (opened < 0 && errno == EACCES) opened = ::open(lock_name, O_RDONLY | flags);
    if (opened < 0) {
        int code = errno;
        // No lock file, and no folder to take one or a folder that may not: then no save can be made there
        // either.
        struct stat existing;
        if (code == ENOENT || code == ENOTDIR) return {lock_state::read_only, file_error::missing_folder};
        if (code == EROFS || (code == EACCES && ::lstat(lock_name, &existing) != 0))
            return {lock_state::read_only, file_error::no_permission};
        return {lock_state::failed, error_from_errno(code)};
    }
    open_file lock(opened);
    struct stat lock_status;
    if (::fstat(opened, &lock_status) != 0) return {lock_state::failed, error_from_errno(errno)};
    if (!S_ISREG(lock_status.st_mode)) return {lock_state::failed, file_error::not_regular};
    return hold_for_the_process(lock, path);
}

void remove_leftover_saves(const char* path) {
    char place[path_capacity];
    if (!place_of_saves(path, place)) return;
    char folder[path_capacity];
    const char* base = split_folder(place, folder);
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) return;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!is_own_leftover(entry->d_name, base)) continue;
        // Only regular files of this user's: a link, a folder or someone else's file of that name stays.
        int descriptor = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) continue;
        open_file leftover(descriptor);
        struct stat opened;
        struct stat named;
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) continue;
        // A save still writing holds its file; a killed one holds nothing.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) continue;
        if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

whole_file_read read_whole_input(const char* path, std::span<unsigned char> buffer) {
    if (path == nullptr) return read_to_end(STDIN_FILENO, buffer);
    struct stat status;
    if (::stat(path, &status) != 0 || S_ISREG(status.st_mode)) return read_whole_file(path, buffer);
    if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) return {file_error::not_regular};
    int opened = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return {error_from_errno(errno)};
    open_file input(opened);
    return read_to_end(input.get(), buffer);
}

namespace {

// Where a chain of symbolic links ends, whether or not a file stands there yet: the name a shell's
// "> FILE" creates. The path itself when it is no link; false for a loop or a name too long.
bool end_of_links(const char* path, char (&end)[path_capacity]) {
    if (!copy_text(end, sizeof end, path)) return false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link;
        if (::lstat(end, &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        char target[path_capacity];
        ssize_t length = ::readlink(end, target, sizeof target - 1);
        if (length < 0) return false;
        target[length] = '\0';
        if (target[0] == '/') {
            if (!copy_text(end, sizeof end, target)) return false;
            continue;
        }
        char folder[path_capacity];
        split_folder(end, folder);  // a relative target is read from the link's own folder
        char joined[path_capacity];
        if (!copy_text(joined, sizeof joined, folder, "/") || !copy_text(end, sizeof end, joined, target)) return false;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

whole_output write_whole_output(const char* path, std::span<const unsigned char> bytes) {
    struct stat status;
    if (::stat(path, &status) != 0 && errno == ENOENT) {
        // Nothing there yet, or a link to nothing yet: the file is made where the links end.
        char end[path_capacity];
        if (!end_of_links(path, end)) return {errno == ELOOP ? file_error::not_regular : file_error::other};
        remove_leftover_saves(end);
        return {replace_whole_file(end, bytes)};
    }
    if (::stat(path, &status) != 0 || S_ISREG(status.st_mode)) {
        remove_leftover_saves(path);
        return {replace_whole_file(path, bytes)};
    }
    if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) return {file_error::not_regular};
    // As "> FILE" opens it: a FIFO waits here for its reader.
    int descriptor = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return {error_from_errno(errno)};
    open_file output(descriptor);
    struct stat opened;  // what was opened is still no regular file, whatever the name became meanwhile
    if (::fstat(descriptor, &opened) != 0) return {error_from_errno(errno)};
    if (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode)) return {file_error::not_regular};
    struct stat standard;
    bool standard_output = ::fstat(STDOUT_FILENO, &standard) == 0 && standard.st_dev == opened.st_dev &&
                           standard.st_ino == opened.st_ino;
    if (file_error error = write_all(output.get(), bytes); error != file_error::none) return {error, standard_output};
    if (system_error error = output.close(); error != 0) return {error_from_system(error), standard_output};
    return {file_error::none, standard_output};
}

file_error write_standard_output(std::span<const unsigned char> bytes) { return write_all(STDOUT_FILENO, bytes); }
