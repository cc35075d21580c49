#include "login/login.h"

#include "console/console.h"
#include "login/password_keys.h"
#include "login/password_setting.h"

#include <climits>

namespace {

constexpr int column_of_messages = 5;  // where the text of every message begins after its five spaces

}  // namespace

void Login() {
    char mima[99];
    clear_screen();
    int q = 1;
    out_puts("     请登录");
    out_text("     请输入六位数密码：");
    bool full_attempt = false;  // the last attempt ended by its sixth key, not by Enter
    for (;;) {
        bool whole = keys_from_terminal() ? read_password_keys_at_terminal(mima, password_length, full_attempt)
                                          : read_password_keys(mima, password_length);
        bool right = whole && password_accepts(mima);
        forget_keys(mima);
        if (!whole) console_exit(1);
        out_putchar('\n');
        if (right) {
            out_puts("     登录成功");
            out_text("     请稍后.........");
            sleep_ms(1000);
            clear_screen();
            return;
        }
        out_puts("     密码错误，请重新输入:");
        if (q <= INT_MAX - 2) q += 2;
        goto_xy(column_of_messages, q);
    }
}
