// The two options every tool of the suite answers before anything else it does. The four programs take
// no arguments at all.
#pragma once

#include <string_view>

struct tool_description {
    std::string_view name;     // as the user types it
    std::string_view usage;    // what --help shows, ending with a line end
    std::string_view version;  // the suite's version
};

// With --help among the arguments shows the usage, with --version the version (the first of the two
// given wins), each on standard output, and ends the program with status 0. Otherwise returns; what the
// other arguments mean is the tool's own affair. The console must have been started.
void answer_help_and_version(int argc, char** argv, const tool_description& tool);

// A command line the tool cannot take: one line on standard error, "<name>：" and `format` with `word` (as
// typed, for %s) and the hint to --help, then status 2. What vandrel-csv and vandrel-passwd refuse alike.
[[noreturn]] void refuse_command_line(const tool_description& tool, const char* format, const char* word);

// The version text: "<name> (vandrel) <version>" and the licence.
void show_version(const tool_description& tool);
