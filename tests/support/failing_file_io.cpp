// Preloaded into a built program to make its reads or writes of regular files fail with a chosen error,
// for the failures a test cannot make the system give: a full disk, a read error of the disk.
// FAIL_FILE_WRITES=<errno> fails write(), FAIL_FILE_READS=<errno> fails read(); pipes, terminals and
// devices are left alone, so the program's dialogue goes on as ever.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int chosen_error(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr ? 0 : std::atoi(value);
}

bool is_regular_file(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using write_function = ssize_t (*)(int, const void*, size_t);
    static write_function real = reinterpret_cast<write_function>(::dlsym(RTLD_NEXT, "write"));
    if (int error = chosen_error("FAIL_FILE_WRITES"); error != 0 && is_regular_file(fd)) {
        errno = error;
        return -1;
    }
    return real(fd, data, size);
}

extern "C" ssize_t read(int fd, void* data, size_t size) {
    using read_function = ssize_t (*)(int, void*, size_t);
    static read_function real = reinterpret_cast<read_function>(::dlsym(RTLD_NEXT, "read"));
    if (int error = chosen_error("FAIL_FILE_READS"); error != 0 && is_regular_file(fd)) {
        errno = error;
        return -1;
    }
    return real(fd, data, size);
}
