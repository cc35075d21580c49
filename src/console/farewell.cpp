/*
 * Shows the farewell piece by piece from a table of colours and texts, then ends the process with
 * status 0, so a caller never gets control back.
 */
#include "console/screens.h"

#include "console/console.h"

#include <string_view>

namespace {

struct farewell_step {
    const char* colour;
    std::string_view text;
};

constexpr farewell_step farewell_steps[] = {
    {"A", "\t\t\t\t感"},
    {"B", "\t谢"},
    {"C", "\t你"},
    {"D", "\t的"},
    {"E", "\t使"},
    {"01", "\t用"},
    {"C", "\t！"},
};

constexpr std::string_view credit_line = "\t\t\t\t\t\t\t\t\t\t-图书信息管理系统开发组";

constexpr int step_pause_ms = 200;
constexpr int closing_pause_ms = 2000;

}  // namespace

void quit() {
    clear_screen();
    out_puts("\n\n");
    for (const farewell_step& step : farewell_steps) {
        set_color(step.colour);
        // The sleep writes out buffered text first, so each piece appears as the next pause
        // begins.
        sleep_ms(step_pause_ms);
        out_text(step.text);
    }
    out_puts("\n\n\n\n\n\n\n");
    out_text(credit_line);  // no line end: the program ends on this line
    sleep_ms(closing_pause_ms);
    console_exit(0);
}
