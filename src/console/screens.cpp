#include "console/screens.h"

#include "console/console.h"

#include <string_view>

namespace {

// One character of an animation, in the colour it turns the window to.
struct animation_step {
    const char* colour;
    std::string_view character;
};

// Both animations pause this long before each character.
constexpr int step_pause_ms = 200;

// Before the first character stands the animation's lead, before every other one a tab.
constexpr std::string_view welcome_lead = "\n\n\n\n\n   \t\t";
constexpr animation_step welcome_steps[] = {
    {"A", "欢"}, {"B", "迎"}, {"C", "来"}, {"D", "到"}, {"E", "图"},  {"A", "书"},
    {"B", "信"}, {"A", "息"}, {"08", "管"}, {"09", "理"}, {"B", "系"}, {"F", "统"},
};

constexpr std::string_view farewell_lead = "\t\t\t\t";
constexpr animation_step farewell_steps[] = {
    {"A", "感"}, {"B", "谢"}, {"C", "你"}, {"D", "的"}, {"E", "使"}, {"01", "用"}, {"C", "！"},
};

constexpr std::string_view credit_line = "\t\t\t\t\t\t\t\t\t\t-图书信息管理系统开发组";

constexpr int closing_pause_ms = 2000;

}  // namespace

void welcome(welcome_options options) {
    for (const animation_step& step : welcome_steps) {
        sleep_ms(step_pause_ms);
        set_color(step.colour);
        out_text(&step == welcome_steps ? welcome_lead : "\t");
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
        out_text(&step == farewell_steps ? farewell_lead : "\t");
        out_text(step.character);
    }
    out_puts("\n\n\n\n\n\n\n");
    out_text(credit_line);  // no line end: the program ends on this line
    sleep_ms(closing_pause_ms);
    if (text_to_terminal()) out_putchar('\n');  // the shell's prompt on a line of its own
    console_exit_after_farewell();
}
