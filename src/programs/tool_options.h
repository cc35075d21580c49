// The one start of every command line of the suite: the arguments (on Windows the wide command line as
// UTF-8), --help and --version answered before anything else, and one reader of options and operands that
// refuses alike, in one line on standard error with status 2, what no program or tool takes: an unknown
// option, an option without its value, an argument too many. "--" ends the options.
#pragma once

#include <span>
#include <string_view>

struct tool_description {
    std::string_view name;     // as the user types it
    std::string_view usage;    // what --help shows, ending with a line end
    std::string_view version;  // the suite's version
    // The whole command line when it is short (the four programs'): a refusal shows it in place of the
    // hint to --help.
    std::string_view synopsis = {};
    // When 0 or more: `usage` is a printf format with one %d, for this number.
    int number_in_usage = -1;
};

// The lines every --help ends with that explains the two answers; the four programs' and vandrel-passwd's.
#define HELP_AND_VERSION_LINES \
    "  --help     显示本说明后退出\n" \
    "  --version  显示版本后退出\n"

// An option a tool takes besides --help and --version: its whole name ("--data") and whether a value
// follows it ("--data FILE" or "--data=FILE").
struct tool_option {
    std::string_view name;
    bool takes_value = false;
};

// For a program or tool that takes no argument but --help and --version: with none, returns and has done
// nothing at all; otherwise answers those two or refuses the rest. The console is not started yet.
void take_no_arguments(int argc, char** argv, const tool_description& tool);

// The arguments of a tool with options and operands, read one by one. Making it starts the console for
// messages, takes the arguments from the wide command line on Windows and answers --help and --version
// (the first of the two given wins) wherever they stand before "--", before any other argument is judged.
class argument_reader {
public:
    argument_reader(int argc, char** argv, const tool_description& tool, std::span<const tool_option> options);

    // The next argument: true with `option` the index of a known option and `value` its value (null for an
    // option without one), or `option` -1 and `value` an operand ("-" alone and everything after "--" is
    // one); false after the last. An unknown option or one missing its value is refused here.
    bool next(int& option, const char*& value);

private:
    int count_;
    char** words_;
    int at_ = 1;
    bool options_ended_ = false;
    const tool_description& tool_;
    std::span<const tool_option> options_;
};

// A command line the tool cannot take: one line on standard error, "<name>：" and `format` with `word` (as
// typed, for %s) and the hint to --help (or the synopsis), then status 2.
[[noreturn]] void refuse_command_line(const tool_description& tool, const char* format, const char* word);

// An operand the tool has no place for.
[[noreturn]] void refuse_extra_argument(const tool_description& tool, const char* word);

// The version text: "<name> (vandrel) <version>" and the licence.
void show_version(const tool_description& tool);
