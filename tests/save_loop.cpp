// The saver of the kill test: loads the data file of the working folder, which must hold a whole
// generation of books (or nothing), then saves the following generations one after another, writing each
// generation number to standard output once its save is done. It runs until it is killed, or for a given
// number of saves. It holds the catalogue as the programs do, so it clears what a killed save left.
#include "operations/catalogue_file.h"
#include "store/book_table.h"
#include "support/book_generations.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    long saves = argc > 1 ? std::atol(argv[1]) : -1;
    if (lock_catalogue().state != lock_state::held) {
        std::fprintf(stderr, "the catalogue is not this saver's\n");
        return 5;
    }
    load();
    int g = generation_in_table();
    if (g < 0) {
        std::fprintf(stderr, "the data file holds no whole generation (%d records)\n", count);
        return 3;
    }
    for (long done = 0; saves < 0 || done < saves; ++done) {
        fill_generation(++g);
        save(count);
        char line[16];
        int length = std::snprintf(line, sizeof line, "%d\n", g);
        if (::write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) != length) return 4;
    }
    return 0;
}
