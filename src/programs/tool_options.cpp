#include "programs/tool_options.h"

#include "console/console.h"

#include <string_view>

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
