// The least a process can do that lists the catalogue into a pipe the way ostrel does: start, take the
// character set from the environment, read the data file whole, and write as many bytes in as many writes
// as ostrel's run, then end. No table, no formatting, no conversion: what this takes of sqlite3's time is
// the floor under the listing's ratio on this machine.
//
//     listing_floor BYTES WRITES
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

unsigned char data_file[1 << 17];
char output[1 << 18];

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    long bytes = std::atol(argv[1]);
    long writes = std::atol(argv[2]);
    if (bytes <= 0 || bytes > static_cast<long>(sizeof output) || writes <= 0 || writes > bytes) return 2;
    std::setlocale(LC_CTYPE, "");
    int file = ::open("bookinformation", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 1;
    ssize_t got = ::read(file, data_file, sizeof data_file);
    ::close(file);
    if (got <= 0) return 1;
    // The file's bytes, repeated, so that every page written was touched as a real listing's are.
    for (long at = 0; at < bytes; at += got)
        std::memcpy(output + at, data_file, static_cast<std::size_t>(bytes - at < got ? bytes - at : got));
    long piece = bytes / writes;
    for (long k = 0, at = 0; k < writes; ++k) {
        long size = k + 1 == writes ? bytes - at : piece;
        if (::write(STDOUT_FILENO, output + at, static_cast<std::size_t>(size)) != size) return 1;
        at += size;
    }
    return 0;
}
