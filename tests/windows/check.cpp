/*
 * Passed checks are only counted while failures build up as text, and the summary joins both into
 * one report and derives the exit status from whether that text is empty.
 */
#include "check.h"

#include <cstdio>
#include <string>

namespace {

int passed_count;
std::string failures;

}  // namespace

void check(bool passed, const std::string& name, const std::string& detail) {
    if (passed) {
        ++passed_count;
        return;
    }
    failures += "FAIL: " + name;
    if (!detail.empty()) failures += ": " + detail;
    failures += "\n";
}

int check_summary(const std::string& log_path) {
    std::string report = failures + std::to_string(passed_count) + " checks passed, " +
                         (failures.empty() ? std::string("none failed") : std::string("some failed")) + "\n";
    // Binary mode keeps each "\n" a single byte; if the log can't be opened, the exit status still
    // tells the result.
    std::FILE* log = log_path.empty() ? stderr : std::fopen(log_path.c_str(), "wb");
    if (log != nullptr) {
        std::fwrite(report.data(), 1, report.size(), log);
        if (log != stderr) std::fclose(log);
    }
    return failures.empty() ? 0 : 1;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Unsigned, so a byte such as 0xCA indexes digits 12 and 10, giving "ca", never a negative
    // index.
    for (unsigned char byte : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
