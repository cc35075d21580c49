#include "console/screens.h"

#include "console/console.h"

#include <string_view>

namespace {

struct welcome_step {
    const char* colour;
    std::string_view tabs;       // what stands before the character
    std::string_view character;
};

constexpr welcome_step welcome_steps[] = {
    {"A", "\n\n\n\n\n   \t\t", "欢"},
    {"B", "\t", "迎"},
    {"C", "\t", "来"},
    {"D", "\t", "到"},
    {"E", "\t", "图"},
    {"A", "\t", "书"},
    {"B", "\t", "信"},
    {"A", "\t", "息"},
    {"08", "\t", "管"},
    {"09", "\t", "理"},
    {"B", "\t", "系"},
    {"F", "\t", "统"},
};

constexpr int step_pause_ms = 200;

}  // namespace

void welcome(welcome_options options) {
    for (const welcome_step& step : welcome_steps) {
        sleep_ms(step_pause_ms);
        set_color(step.colour);
        out_text(step.tabs);
        if (options.blank_after_tabs) out_putchar(' ');
        out_text(step.character);
    }
    out_putchar('\n');  // the last character is written as a line
    out_flush();  // the whole greeting stands before whatever comes next
    if (options.closing_pause) sleep_ms(step_pause_ms);
}
