// The new password asked for at vandrel-passwd: typed twice, in at most three tries.
#include "login/password_change.h"

#include "console/console.h"
#include "login/password_keys.h"
#include "login/password_setting.h"
#include "text/gbk.h"

#include <cstring>

namespace {

constexpr int tries = 3;
constexpr char bell = '\a';
constexpr int backspace = 8;
constexpr int delete_key = 127;

char first[password_length + 1];
char second[password_length + 1];

[[noreturn]] void finish(const char* message, int status) {
    forget_keys(first);
    forget_keys(second);
    out_puts(message);
    console_exit(status);
}

// What an entry came to. At a keyboard a refused key is heard (the bell) and left out; from a pipe or a
// file nobody hears it, so it refuses the whole line, as a line that is not six keys is refused.
enum class entry_result { typed, past_six_keys, refused_key };

// One entry after its prompt: printable ASCII characters, at most six, each shown as '*'; Backspace takes
// the last one back, Enter ends the entry; any other key is refused with the bell.
entry_result ask(const char* prompt, char (&keys)[password_length + 1]) {
    out_text(prompt);
    int typed = 0;
    bool past_six = false;
    bool other_refused = false;
    for (;;) {
        int key = get_key();
        if (key == end_of_input) {
            keys[typed] = '\0';
            out_putchar('\n');
            finish("输入已结束，密码未修改。", 1);
        }
        if (key == '\r' || key == '\n') break;
        if ((key == backspace || key == delete_key) && typed > 0) {
            keys[--typed] = '\0';
            out_text("\b \b");
            continue;
        }
        if (key == 0 || is_gbk_lead(key)) {
            // An arrow or function key (0 or 224 first), or a Chinese character: its second code goes with
            // it, so that a trail byte in the ASCII range never counts as a password character.
            other_refused = true;
            int code = get_key();
            if (code == end_of_input) continue;  // the end is taken at the next read
            if (code == '\r' || code == '\n') {  // a byte that was no character, then Enter
                out_putchar(bell);
                break;
            }
        } else if (key >= ' ' && key <= '~' && typed < password_length) {
            keys[typed++] = static_cast<char>(key);
            out_putchar('*');
            continue;
        } else if (key >= ' ' && key <= '~') {
            past_six = true;
        } else {
            other_refused = true;
        }
        out_putchar(bell);
    }
    keys[typed] = '\0';
    out_putchar('\n');
    if (keys_from_terminal()) return entry_result::typed;
    if (other_refused) return entry_result::refused_key;
    return past_six ? entry_result::past_six_keys : entry_result::typed;
}

// A line from a pipe or a file that holds a key the keyboard would refuse.
constexpr const char refused_key_reason[] = "密码只能由字母、数字和符号组成，";

// What a try that failed says: why, and whether there is another try.
void refuse_try(const char* reason, int try_number) {
    out_text(reason);
    if (try_number == tries) finish("密码未修改。", 1);
    out_puts("请重新输入。");
}

}  // namespace

void change_password() {
    for (int try_number = 1; try_number <= tries; ++try_number) {
        entry_result entered = ask("请输入新的六位密码：", first);
        if (entered == entry_result::refused_key) {
            refuse_try(refused_key_reason, try_number);
            continue;
        }
        if (entered == entry_result::past_six_keys || std::strlen(first) != static_cast<std::size_t>(password_length)) {
            refuse_try("密码必须是六位，", try_number);
            continue;
        }
        entered = ask("请再输入一次新密码：", second);
        if (entered == entry_result::refused_key) {
            refuse_try(refused_key_reason, try_number);
            continue;
        }
        if (entered == entry_result::past_six_keys) {
            refuse_try("密码必须是六位，", try_number);
            continue;
        }
        if (std::strcmp(first, second) != 0) {
            refuse_try("两次输入的密码不一致，", try_number);
            continue;
        }
        file_error error = save_password_setting(first);
        if (error != file_error::none) finish(setting_not_written, 1);
        finish("密码已修改。", 0);
    }
    finish("密码未修改。", 1);  // not reached: the last try ends the program
}
