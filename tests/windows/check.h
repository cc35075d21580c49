// A small tally of checks for the programs that test the Windows layers on Windows itself (or under
// wine), where the unit-test framework of the native build is not available.
#pragma once

#include <string>

// Records one check; a failed one is reported with its name and what was seen.
void check(bool passed, const std::string& name, const std::string& detail = "");

// Writes the tally to `log_path` (or standard error when empty) and returns the exit status: 0 when every
// check passed.
int check_summary(const std::string& log_path = "");

// Bytes as hexadecimal, for details of failed checks.
std::string hex(const std::string& bytes);
