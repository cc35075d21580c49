/*
 * Turns a command line into options and operands for its caller, or ends the process with an
 * answer or a refusal. Constructing a reader starts message output, swaps in the platform's
 * arguments and scans them for the two built-in answers; next then walks the same words from index
 * 1. Both passes look words up with known_option, so they agree on which words are values of the
 * option before them.
 */
#include "programs/tool_options.h"

#include "console/console.h"
#include "programs/tool_arguments.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int status_usage = 2;
constexpr int status_unwritten = 1;

// An answer that did not reach standard output (a full disk, a closed pipe) is no answer.
[[noreturn]] void end_after_answer(const tool_description& tool) {
    // The status depends on whether the text got out, so a script that lost the answer sees 1
    // rather than 0.
    if (out_all_written()) console_exit(0);
    const int name_length = static_cast<int>(tool.name.size());
    err_printf("%.*s：无法写入标准输出。", name_length, tool.name.data());
    console_exit(status_unwritten);
}

// A lone "-" and an empty word both count as operands.
bool is_option_word(const char* word) { return word[0] == '-' && word[1] != '\0'; }

// The option of the list that `word` names, alone or with "=VALUE" (then `value` points past the '='); -1
// for none.
int known_option(const char* word, std::span<const tool_option> options, const char*& value) {
    std::string_view given = word;
    for (std::size_t k = 0; k < options.size(); ++k) {
        std::string_view name = options[k].name;
        // A matching prefix is not yet a match: "--database" begins with "--data", but its next
        // byte is 'b' and not '=', so the search goes on. "--data=" gives an empty value, which is
        // not null.
        if (given.substr(0, name.size()) != name) continue;
        if (given.size() == name.size()) {
            value = nullptr;
            return static_cast<int>(k);
        }
        if (options[k].takes_value && given[name.size()] == '=') {
            value = word + name.size() + 1;
            return static_cast<int>(k);
        }
    }
    return -1;
}

// --help or --version among the options, the first of them given: shown, and the program ends.
void answer_help_and_version(int count, char** words, const tool_description& tool,
                             std::span<const tool_option> options) {
    for (int k = 1; k < count; ++k) {
        std::string_view word = words[k];
        if (word == "--") return;
        if (word == "--help") {
            // Only a usage that carries a number is used as a printf format.
            if (tool.number_in_usage >= 0) out_printf(tool.usage.data(), tool.number_in_usage);
            else out_text(tool.usage);
            end_after_answer(tool);
        }
        if (word == "--version") {
            show_version(tool);
            end_after_answer(tool);
        }
        const char* value = nullptr;
        int option = known_option(words[k], options, value);
        // Steps over the option's value, so in "--data --help" the second word is a value and is
        // not answered.
        if (option >= 0 && options[static_cast<std::size_t>(option)].takes_value && value == nullptr) ++k;
    }
}

}  // namespace

void show_version(const tool_description& tool) {
    out_text(tool.name);
    out_text(" (vandrel) ");
    out_puts(tool.version);
    out_puts("以 MIT 许可证发布。");
}

argument_reader::argument_reader(int argc, char** argv, const tool_description& tool,
                                 std::span<const tool_option> options)
    : count_(argc), words_(argv), tool_(tool), options_(options) {
    console_start_for_messages();
    // Changes count_ by reference on Windows; both members must be replaced before the scan below
    // reads them.
    words_ = tool_arguments(count_, words_);
    answer_help_and_version(count_, words_, tool_, options_);
}

bool argument_reader::next(int& option, const char*& value) {
    while (at_ < count_) {
        const char* word = words_[at_++];
        if (!options_ended_ && std::strcmp(word, "--") == 0) {
            options_ended_ = true;
            continue;
        }
        option = -1;
        value = word;
        if (options_ended_ || !is_option_word(word)) return true;
        option = known_option(word, options_, value);
        if (option < 0) refuse_command_line(tool_, "不认识的选项 %s", word);
        if (options_[static_cast<std::size_t>(option)].takes_value && value == nullptr) {
            if (at_ >= count_) refuse_command_line(tool_, "选项 %s 后面缺少它的值", word);
            value = words_[at_++];
        }
        return true;
    }
    return false;
}

void take_no_arguments(int argc, char** argv, const tool_description& tool) {
    if (argc <= 1) return;  // nothing to take: the program starts as it always has
    argument_reader arguments(argc, argv, tool, {});
    int option = -1;
    const char* word = nullptr;
    // With an empty option list, next refuses an option itself, so only an operand gets here. A
    // lone "--" gives false and the program starts.
    if (arguments.next(option, word)) refuse_extra_argument(tool, word);
}

void refuse_extra_argument(const tool_description& tool, const char* word) {
    refuse_command_line(tool, "多余的参数 %s", word);
}

void refuse_command_line(const tool_description& tool, const char* format, const char* word) {
    char typed[4096];  // the word as the command line gave it, as GBK
    // One byte is held back for the terminating zero, which then fits even when the converted word
    // fills the span.
    std::string_view shown = command_line_text(word, std::span(typed, sizeof typed - 1));
    typed[shown.size()] = '\0';
    char line[8192];
    std::snprintf(line, sizeof line, format, typed);
    const int name_length = static_cast<int>(tool.name.size());
    if (!tool.synopsis.empty())
        err_printf("%.*s：%s（用法：%.*s）", name_length, tool.name.data(), line, static_cast<int>(tool.synopsis.size()),
                   tool.synopsis.data());
    else
        err_printf("%.*s：%s（%.*s --help 显示用法）", name_length, tool.name.data(), line, name_length,
                   tool.name.data());
    console_exit(status_usage);
}
