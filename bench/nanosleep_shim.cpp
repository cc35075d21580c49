// Preloaded into every process a whole-process benchmark starts, ours and sqlite3 alike: the pauses the
// programs make for the eye (the welcome, a message left on screen) return at once, so that what is
// measured is the work.
#include <ctime>

extern "C" int nanosleep(const timespec*, timespec* left) {
    if (left != nullptr) *left = timespec{};
    return 0;
}

extern "C" int clock_nanosleep(clockid_t, int, const timespec*, timespec* left) {
    if (left != nullptr) *left = timespec{};
    return 0;
}
