#include "programs/tool_options.h"

#include "console/console.h"

#include <cstdio>
#include <string_view>

namespace {
constexpr int status_usage = 2;
}  // namespace

void show_version(const tool_description& tool) {
    out_text(tool.name);
    out_text(" (vandrel) ");
    out_puts(tool.version);
    out_puts("以 MIT 许可证发布。");
}

void answer_help_and_version(int argc, char** argv, const tool_description& tool) {
    for (int k = 1; k < argc; ++k) {
        std::string_view argument = argv[k];
        if (argument == "--help") {
            out_text(tool.usage);
            console_exit(0);
        }
        if (argument == "--version") {
            show_version(tool);
            console_exit(0);
        }
    }
}

void refuse_command_line(const tool_description& tool, const char* format, const char* word) {
    char typed[4096];  // the word as the terminal gave it, as GBK
    std::string_view shown = command_line_text(word, std::span(typed, sizeof typed - 1));
    typed[shown.size()] = '\0';
    char line[8192];
    std::snprintf(line, sizeof line, format, typed);
    const int name_length = static_cast<int>(tool.name.size());
    err_printf("%.*s：%s（%.*s --help 显示用法）", name_length, tool.name.data(), line, name_length, tool.name.data());
    console_exit(status_usage);
}
