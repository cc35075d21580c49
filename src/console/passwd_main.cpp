// vandrel-passwd: sets the login password of vandrel in the current folder.
#include "console/console.h"
#include "console/password_keys.h"
#include "console/password_setting.h"
#include "console/tool_options.h"

#include <cstring>

namespace {

constexpr tool_description passwd_tool = {
    .name = "vandrel-passwd",
    .usage = "用法：vandrel-passwd [--help] [--version]\n"
             "在当前文件夹中设置 vandrel 的登录密码：输入两次新的六位密码，\n"
             "密码的加盐散列写入 bookinformation 旁边的 vandrel.passwd。\n"
             "\n"
             "  --help     显示本说明后退出\n"
             "  --version  显示版本后退出\n",
    .version = SUITE_VERSION,
};

// Longer entries are cut off here and refused like any other wrong length.
constexpr int most_keys = 64;

char first[most_keys + 1];
char second[most_keys + 1];

[[noreturn]] void finish(const char* message, int status) {
    forget_keys(first);
    forget_keys(second);
    out_puts(message);
    console_exit(status);
}

// One entry after its prompt; the line ends when the entry does, as Enter shows nothing.
void ask(const char* prompt, char (&keys)[most_keys + 1]) {
    out_text(prompt);
    bool whole = read_password_keys(keys, most_keys);
    out_putchar('\n');
    if (!whole) finish("输入已结束，密码未修改。", 1);
}

}  // namespace

int main(int argc, char** argv) {
    console_start();
    answer_help_and_version(argc, argv, passwd_tool);
    ask("请输入新的六位密码：", first);
    if (std::strlen(first) != static_cast<std::size_t>(password_length)) finish("密码必须是六位，密码未修改。", 1);
    ask("请再输入一次新密码：", second);
    if (std::strcmp(first, second) != 0) finish("两次输入的密码不一致，密码未修改。", 1);
    file_error error = save_password_setting(first);
    if (error != file_error::none) finish("无法写入密码设置文件，密码未修改。", 1);
    finish("密码已修改。", 0);
}
