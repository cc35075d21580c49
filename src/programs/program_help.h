// What --help says of each of the four programs: what it is, the files of its folder, the password, the
// tools that go with it. They take no other argument; a refusal shows their one command line.
#pragma once

#include "programs/tool_options.h"

#define PROGRAM_SYNOPSIS(name) name " [--help] [--version]"
#define PROGRAM_USAGE_LINE(name) "用法：" PROGRAM_SYNOPSIS(name) "\n"
#define PROGRAM_RUN_WHERE "在存放图书目录的文件夹中运行，其中的文件：\n"
#define PROGRAM_CATALOGUE_LINE(shared_with) \
    "  bookinformation   图书目录，每次修改后整个重写；与 " shared_with " 共用\n"
#define PROGRAM_LOCK_LINE "  *.lock            运行时的锁文件，让两个程序不会同时打开一份目录\n"
#define PROGRAM_CSV_TOOL_LINE "  vandrel-csv       把目录导出为CSV文件，或把CSV文件中的图书导入目录\n"
// The password before any is set, held as a number: the programs hold no password as text, and check it by
// its hash alone.
inline constexpr int default_password_number = 123456;

#define PROGRAM_NO_TOOLS "vandrel-passwd 和 vandrel-csv 只用于 vandrel 和 ostrel 的目录。\n"

inline constexpr tool_description vandrel_program = {
    .name = "vandrel",
    .usage = PROGRAM_USAGE_LINE("vandrel")
             "图书信息管理系统：在控制台上按菜单的数字键录入、浏览、按书名或作者名查询、\n"
             "按编号排序、删除和修改图书信息。\n"
             "\n" PROGRAM_RUN_WHERE PROGRAM_CATALOGUE_LINE("ostrel")
             "  vandrel.passwd    登录密码的设置，用 vandrel-passwd 设置密码后才有\n" PROGRAM_LOCK_LINE
             "\n"
             "登录密码是六位，没有设置过时为 %06d。\n"
             "\n"
             "工具：\n"
             "  vandrel-passwd    设置登录密码\n" PROGRAM_CSV_TOOL_LINE
             "\n" HELP_AND_VERSION_LINES,
    .version = SUITE_VERSION,
    .synopsis = PROGRAM_SYNOPSIS("vandrel"),
    .number_in_usage = default_password_number,
};

inline constexpr tool_description ostrel_program = {
    .name = "ostrel",
    .usage = PROGRAM_USAGE_LINE("ostrel")
             "图书信息管理系统的第二版：与 vandrel 相同的菜单，没有登录密码；\n"
             "按键 1、5、6、7 的操作结束后保存目录。\n"
             "\n" PROGRAM_RUN_WHERE PROGRAM_CATALOGUE_LINE("vandrel") PROGRAM_LOCK_LINE
             "\n"
             "没有登录密码（vandrel.passwd 只用于 vandrel）。\n"
             "\n"
             "工具：\n" PROGRAM_CSV_TOOL_LINE
             "\n" HELP_AND_VERSION_LINES,
    .version = SUITE_VERSION,
    .synopsis = PROGRAM_SYNOPSIS("ostrel"),
};

inline constexpr tool_description pellory_program = {
    .name = "pellory",
    .usage = PROGRAM_USAGE_LINE("pellory")
             "图书信息管理系统只在内存中的版本：七项图书操作，最多98本图书，只在程序\n"
             "运行时保存；没有退出键，关闭窗口或按 Ctrl+C 结束，图书随之丢失。\n"
             "\n"
             "不读也不写任何文件，没有登录密码。" PROGRAM_NO_TOOLS
             "\n" HELP_AND_VERSION_LINES,
    .version = SUITE_VERSION,
    .synopsis = PROGRAM_SYNOPSIS("pellory"),
};

#ifdef _WIN32
#define PROTOTYPE_FILE_LINE "  D:\\图书信息管理系统.txt  目录，104字节一条记录，只写不读\n"
#else
#define PROTOTYPE_FILE_LINE "  图书信息管理系统.txt   目录，104字节一条记录，只写不读（在当前文件夹中）\n"
#endif

inline constexpr tool_description brinnet_program = {
    .name = "brinnet",
    .usage = PROGRAM_USAGE_LINE("brinnet")
             "图书信息管理系统的原型：只有录入（键1）和浏览（键2）可用；每次录入取代整个\n"
             "目录，每录入一本图书就写一次文件；没有退出键。\n"
             "\n"
             "文件：\n" PROTOTYPE_FILE_LINE
             "  以及它旁边的锁文件（.lock）。\n"
             "\n"
             "没有登录密码。" PROGRAM_NO_TOOLS
             "\n" HELP_AND_VERSION_LINES,
    .version = SUITE_VERSION,
    .synopsis = PROGRAM_SYNOPSIS("brinnet"),
};
