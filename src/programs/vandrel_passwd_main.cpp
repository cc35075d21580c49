// vandrel-passwd: sets the login password of vandrel in the current folder.
#include "console/console.h"
#include "login/password_change.h"
#include "login/password_setting.h"
#include "programs/standard_streams.h"
#include "programs/tool_options.h"

namespace {

constexpr tool_description passwd_tool = {
    .name = "vandrel-passwd",
    .usage = "用法：vandrel-passwd [--help] [--version]\n"
             "在当前文件夹中设置 vandrel 的登录密码：输入两次新的六位密码，\n"
             "密码的加盐散列写入 bookinformation 旁边的 vandrel.passwd。\n"
             "\n" HELP_AND_VERSION_LINES,
    .version = SUITE_VERSION,
};

}  // namespace

int main(int argc, char** argv) {
    open_standard_streams();
    // Nothing but --help and --version is taken, so a stray word cannot be mistaken for a password.
    take_no_arguments(argc, argv, passwd_tool);
    console_start();
    take_password_setting_for_change_or_exit();
    change_password();
}
