#include "console/terminal/line_editor_posix.h"

#include "console/terminal/completion.h"
#include "console/terminal/line_rules.h"
#include "console/terminal/screen_record.h"
#include "console/terminal/terminal_modes_posix.h"
#include "console/terminal/terminal_posix.h"
#include "console/terminal/typed_keys_posix.h"
#include "text/charset.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <histedit.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

EditLine* editor;

// The lines typed earlier in this run, one history for each kind of prompt (history_kind): the up key at a
// title brings back titles, at a price prices. A kind past the last room shares the last one.
struct kind_history {
    std::uintptr_t kind;
    HistoryW* lines;
};
kind_history histories[16];
std::size_t history_count;
HistoryW* typed_lines;  // the history of the line being edited

HistoryW* history_for(std::uintptr_t kind) {
    for (std::size_t k = 0; k < history_count; ++k)
        if (histories[k].kind == kind) return histories[k].lines;
    if (history_count == std::size(histories)) return histories[history_count - 1].lines;
    HistoryW* lines = history_winit();
    if (lines == nullptr) return history_count > 0 ? histories[0].lines : nullptr;
    HistEventW event;
    history_w(lines, &event, H_SETSIZE, 100);
    history_w(lines, &event, H_SETUNIQUE, 1);
    histories[history_count++] = {kind, lines};
    return lines;
}

// Esc, or Ctrl-D on an empty line: the line read ends with no line, for the dialogue to go back to the menu.
bool leaving;
terminal_charset charset = terminal_charset::other;

// The edited line in GBK with its line end, and how much of it has been handed out.
char line[longest_edited_line + 1];
std::size_t line_size;
std::size_t line_given;
platform::line_rule line_rule_now;  // what the line being edited is for

// The text of the cursor's line when the read began, as the editor draws it, and as the program showed it.
wchar_t prompt[512];
const wchar_t* prompt_text(EditLine*) { return prompt; }
char prompt_shown[1024];
std::size_t prompt_shown_size;

// Tabs typed one after the other: the second one lists what the line may become.
int tabs_in_row;

// The control key each action is bound to in the editor; the keyboard's own keys reach it only as these.
struct binding {
    edit_action what;
    wchar_t key;
    const char* key_name;
    const char* function;
};
constexpr binding bindings[] = {
    {edit_action::accept_line, L'\n', "^J", "ed-newline"},
    {edit_action::erase_before, 0x08, "^H", "ed-delete-prev-char"},
    {edit_action::erase_under, 0x04, "^D", "ed-delete-next-char"},
    {edit_action::cursor_left, 0x02, "^B", "ed-prev-char"},
    {edit_action::cursor_right, 0x06, "^F", "ed-next-char"},
    {edit_action::line_start, 0x01, "^A", "ed-move-to-beg"},
    {edit_action::line_end, 0x05, "^E", "ed-move-to-end"},
    {edit_action::earlier_line, 0x10, "^P", "ed-prev-history"},
    {edit_action::later_line, 0x0E, "^N", "ed-next-history"},
    {edit_action::erase_to_start, 0x15, "^U", "vi-kill-line-prev"},
    {edit_action::erase_to_end, 0x0B, "^K", "ed-kill-line"},
    {edit_action::erase_word_before, 0x17, "^W", "ed-delete-prev-word"},
    {edit_action::leave_dialogue, 0x1B, "^[", "vandrel-leave"},
};

void bell() { terminal::write_raw("\a", 1); }

// GBK bytes the line holds now.
std::size_t line_bytes() {
    const LineInfoW* now = el_wline(editor);
    std::size_t bytes = 0;
    for (const wchar_t* c = now->buffer; c < now->lastchar; ++c) bytes += gbk_width(*c);
    return bytes;
}

std::wstring_view line_now() {
    const LineInfoW* now = el_wline(editor);
    return std::wstring_view(now->buffer, static_cast<std::size_t>(now->lastchar - now->buffer));
}

bool completes() { return line_rule_now.kind == platform::line_rule::text && line_rule_now.completions != nullptr; }

void redraw_with_line();

int next_key(EditLine*, wchar_t* key) {
    for (;;) {
        typed_key typed = next_typed_key(charset, terminal::read_byte);
        bool tab = typed.kind == typed_key::dropped && typed.text == L'\t';
        tabs_in_row = tab ? tabs_in_row + 1 : 0;
        switch (typed.kind) {
        case typed_key::end: return 0;
        case typed_key::dropped:
            if (tab && completes()) {
                *key = L'\t';  // bound to complete_field
                return 1;
            }
            if (tab && judge_key(line_rule_now, L'\t', 0) == key_verdict::refuse) bell();
            continue;
        case typed_key::refused: bell(); continue;
        case typed_key::character: {
            std::size_t bytes = line_bytes();
            if (bytes + gbk_width(typed.text) > longest_edited_line) {
                bell();
                continue;
            }
            key_verdict verdict = judge_key(line_rule_now, typed.text, bytes);
            if (verdict == key_verdict::refuse) bell();
            if (verdict != key_verdict::take) continue;
            *key = typed.text;
            return 1;
        }
        case typed_key::action:
            if (typed.what == edit_action::erase_or_leave)
                typed.what = line_now().empty() ? edit_action::leave_dialogue : edit_action::erase_under;
            if (typed.what == edit_action::redraw_screen) {
                redraw_with_line();
                continue;
            }
            if (typed.what == edit_action::accept_line && !line_may_end(line_rule_now, line_now())) {
                bell();  // the line stays for editing
                continue;
            }
            for (const binding& b : bindings) {
                if (b.what == typed.what) {
                    *key = b.key;
                    return 1;
                }
            }
            continue;
        }
    }
}

int window_columns();
int window_rows();

// The columns a GBK text takes on the screen, as the editor measures the line.
int shown_width(std::string_view gbk) {
    wchar_t wide[256];
    std::size_t count = gbk_to_wide(gbk.data(), gbk.size(), wide, sizeof wide / sizeof wide[0]);
    int columns = 0;
    for (std::size_t k = 0; k < count; ++k) columns += std::max(::wcwidth(wide[k]), 0);
    return columns;
}

// The matches under the line, then the prompt again, which the editor draws with the line. The screen's
// record takes the line as it stood, the list and the prompt, so that a redraw shows them as they are.
void list_matches(const completion_matches& matches) {
    const LineInfoW* now = el_wline(editor);
    char typed[longest_edited_line];
    std::size_t typed_size = wide_to_gbk(now->buffer, static_cast<std::size_t>(now->lastchar - now->buffer), typed, sizeof typed);
    screen_record::add_text(std::string_view(typed, typed_size));
    platform::write_out("\n", 1);
    completion_layout layout = lay_out_completions(matches, window_columns(), window_rows(), shown_width);
    show_completions(matches, layout, shown_width, [](std::string_view gbk) { platform::write_out(gbk.data(), gbk.size()); });
    screen_record::add_text(std::string_view(prompt_shown, prompt_shown_size));
}

// Tab: the line, the whole field wherever the cursor stands, grows by what every candidate that starts
// with it has next (or becomes what the candidates holding it begin with), and the cursor goes to its end;
// with nothing to add, a second Tab lists the candidates. The bell when none matches, or when nothing
// more comes.
unsigned char complete_field(EditLine*, int) {
    static completion_matches matches;  // a thousand texts: kept out of the stack
    char typed[longest_edited_line];
    std::wstring_view line = line_now();
    std::size_t typed_size = wide_to_gbk(line.data(), line.size(), typed, sizeof typed);
    find_completions(*line_rule_now.completions, std::string_view(typed, typed_size), line_rule_now.most_bytes, matches);
    completion_step step = complete_typed(matches, std::string_view(typed, typed_size));
    std::string_view more = step.added;
    if (!more.empty()) {
        wchar_t wide[longest_edited_line + 1];
        std::size_t count = gbk_to_wide(more.data(), more.size(), wide, longest_edited_line);
        wide[count] = L'\0';
        const LineInfoW* now = el_wline(editor);
        el_cursor(editor, static_cast<int>(now->lastchar - now->cursor));
        if (step.erased > 0) el_wdeletestr(editor, step.erased);
        el_winsertstr(editor, wide);
        return CC_REFRESH;
    }
    if (more.empty() && matches.count > 1 && tabs_in_row >= 2) {
        list_matches(matches);
        return CC_REDISPLAY;
    }
    bell();
    return CC_NORM;
}

// Esc: what is typed of the line is dropped, and the read ends without a line.
unsigned char leave_dialogue(EditLine*, int) {
    leaving = true;
    return CC_EOF;
}

// After a stop, a change of window size or Ctrl-L: the screen up to the cursor's line, then the editor
// draws the prompt and the line with its cursor.
void redraw_with_line() {
    terminal::redraw_before_last_line();
    el_resize(editor);
    el_set(editor, EL_REFRESH);
}

int window_columns() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

int window_rows() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
    return 24;
}

// The cursor's line as it stands on the screen: tabs as the blanks they show, and of a line that wrapped,
// the part on the cursor's row.
void take_prompt() {
    prompt_shown_size = screen_record::last_line(prompt_shown, sizeof prompt_shown);
    wchar_t wide[1024];
    std::size_t count = gbk_to_wide(prompt_shown, prompt_shown_size, wide, sizeof wide / sizeof wide[0]);
    const std::size_t room = sizeof prompt / sizeof prompt[0] - 1;
    int columns = window_columns();
    std::size_t length = 0;
    int column = 0;
    for (std::size_t k = 0; k < count; ++k) {
        wchar_t c = wide[k];
        if (c == L'\r') {
            length = 0;
            column = 0;
            continue;
        }
        int width = c == L'\t' ? 8 - column % 8 : ::wcwidth(c);
        if (width < 0) continue;  // a control byte shows nothing
        if (column + width > columns) {
            length = 0;
            column = 0;
            if (c == L'\t') continue;
        }
        for (int n = 0; n < (c == L'\t' ? width : 1) && length < room; ++n) prompt[length++] = c == L'\t' ? L' ' : c;
        column += width;
    }
    prompt[length] = L'\0';
}

bool edit_line() {
    take_prompt();
    terminal::write_raw("\r", 1);  // the editor draws the prompt again from the start of the row
    terminal::set_redraw(redraw_with_line);
    leaving = false;
    int count = 0;
    const wchar_t* edited = el_wgets(editor, &count);
    terminal::set_redraw(nullptr);
    if (leaving) {
        // The half-typed line stays on the screen, ended there as a line read ends it.
        terminal::write_raw("\n", 1);
        screen_record::add_text("\n");
        return false;
    }
    if (edited == nullptr || count <= 0) return false;
    std::size_t length = static_cast<std::size_t>(count);
    if (edited[length - 1] == L'\n') --length;
    line_size = wide_to_gbk(edited, length, line, longest_edited_line);
    if (length > 0) {
        HistEventW event;
        std::wstring_view typed(edited, length);
        wchar_t entry[longest_edited_line + 1];
        std::size_t kept = typed.copy(entry, longest_edited_line);
        entry[kept] = L'\0';
        history_w(typed_lines, &event, H_ENTER, entry);
    }
    line[line_size++] = '\n';
    screen_record::add_text(std::string_view(line, line_size));
    line_given = 0;
    return true;
}

}  // namespace

bool line_editor_start() {
    if (locale_is_utf8())
        charset = terminal_charset::utf8;
    else if (locale_is_gbk())
        charset = terminal_charset::gbk;
    if (!open_wide_conversion()) charset = terminal_charset::other;

    editor = el_init("vandrel", stdin, stdout, stderr);
    if (editor == nullptr) return false;
    // The same no-echo mode while a line is edited and between the reads.
    for (const char* which : {"-d", "-x"}) {
        for (const terminal_mode& mode : run_modes_off) el_set(editor, EL_SETTY, which, off_word(mode).text, nullptr);
    }
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_SIGNAL, 0);
    el_wset(editor, EL_PROMPT, prompt_text);
    el_wset(editor, EL_GETCFN, next_key);
    el_wset(editor, EL_ADDFN, L"vandrel-leave", L"Leave the dialogue for the menu", leave_dialogue);
    for (const binding& b : bindings) el_set(editor, EL_BIND, b.key_name, b.function, nullptr);
    el_wset(editor, EL_ADDFN, L"vandrel-complete", L"Complete the field from the catalogue", complete_field);
    el_set(editor, EL_BIND, "^I", "vandrel-complete", nullptr);

    typed_lines = history_for(history_kind(platform::line_rule{}));
    if (typed_lines == nullptr) return false;
    el_wset(editor, EL_HIST, history_w, typed_lines);
    return true;
}

std::size_t line_editor_read(char* buffer, std::size_t capacity, platform::line_rule rule) {
    if (editor == nullptr) return 0;
    if (line_given == line_size) {
        line_rule_now = rule;
        tabs_in_row = 0;
        HistoryW* lines = history_for(history_kind(rule));
        if (lines != typed_lines) {
            typed_lines = lines;
            el_wset(editor, EL_HIST, history_w, typed_lines);
        }
        if (!edit_line()) return leaving ? platform::line_back_to_menu : 0;
    }
    std::size_t piece = line_size - line_given < capacity ? line_size - line_given : capacity;
    std::memcpy(buffer, line + line_given, piece);
    line_given += piece;
    return piece;
}
