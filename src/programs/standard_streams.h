// The first thing every program and tool does: descriptors 0, 1 and 2 open, onto /dev/null where one was
// closed when the program was started (`ostrel >&-`). Otherwise the first file the program opens (the
// lock, the data file, the password setting) would take the lowest free descriptor and be read as the
// keyboard or written as the screen.
#pragma once

#ifdef _WIN32
// The Windows runtime holds its three standard descriptors whatever the handles behind them, and the
// store opens files by handle, never as a descriptor: no file can become a standard stream there.
inline void open_standard_streams() {}
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

inline void open_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor: this one, those below it being open already.
        int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        // No /dev/null: better no run than a file as a standard stream.
        std::_Exit(127);
    }
}
#endif
