#include "console/screens.h"

#include "console/console.h"

#include <string_view>

namespace {

// One character of an animation, in the colour it turns the window to.
struct animation_step {
    const char* colour;
    std::string_view tabs;       // what stands before the character
    std::string_view character;
};

// Both animations pause this long before each character.
constexpr int step_pause_ms = 200;

constexpr animation_step welcome_steps[] = {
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

constexpr animation_step farewell_steps[] = {
    {"A", "\t\t\t\t", "感"},
    {"B", "\t", "谢"},
    {"C", "\t", "你"},
    {"D", "\t", "的"},
    {"E", "\t", "使"},
    {"01", "\t", "用"},
    {"C", "\t", "！"},
};

constexpr std::string_view credit_line = "\t\t\t\t\t\t\t\t\t\t-图书信息管理系统开发组";

constexpr int closing_pause_ms = 2000;

}  // namespace

void welcome(welcome_options options) {
    for (const animation_step& step : welcome_steps) {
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

void quit() {
    clear_screen();
    out_puts("\n\n");
    for (const animation_step& step : farewell_steps) {
        set_color(step.colour);
        sleep_ms(step_pause_ms);
        out_text(step.tabs);
        out_text(step.character);
    }
    out_puts("\n\n\n\n\n\n\n");
    out_text(credit_line);  // no line end: the program ends on this line
    sleep_ms(closing_pause_ms);
    console_exit(0);
}
