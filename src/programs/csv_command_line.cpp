/*
 * Turns the command line of the CSV tool into one request, or ends the program with a usage error.
 * A reader hands out options and plain words one at a time; the first plain word picks the
 * command, the second becomes the file or, for find, the text. Whether the options fit the command
 * is judged after the loop, when both are known, so the checks do not depend on the order in which
 * they were read.
 */
#include "programs/csv_command_line.h"

#include "programs/tool_options.h"

#include <cstring>

namespace {

const char usage_text[] =
    "用法：vandrel-csv export [选项] [文件]\n"
    "      vandrel-csv import [选项] 文件\n"
    "      vandrel-csv find [选项] 文字\n"
    "把图书目录写成CSV文件，或把CSV文件中的图书加入目录。在存放 bookinformation 的文件夹中运行。\n"
    "\n"
    "  export [文件]      把目录中的图书按顺序写成CSV（第一行为表头），写到文件；\n"
    "                     普通文件换成新的，FIFO、管道和字符设备（如 /dev/null）\n"
    "                     照原样写入，文件夹等其他文件不写；上次被中断的导出\n"
    "                     留下的临时文件会被删除；写不进（如超出文件大小限制、\n"
    "                     管道已关闭）时说明原因，退出状态为1\n"
    "  import 文件        检查文件中的每一行，全部无误才把图书加在现有图书之后\n"
    "                     并保存；只有逗号或空白的行跳过不算，最多列出20处错误\n"
    "                     目录中已有（六项都相同）的行会列出；文件中的图书目录\n"
    "                     中都已有时（如再导入导出的文件）不导入，请用 --replace\n"
    "                     分类号、价格中的全角数字（１２）按数字读；英文表头\n"
    "                     （Title,Author,Class,Publisher,Published,Price）也认作表头\n"
    "  find 文字          列出书名、作者或出版单位含有这些文字，或拼音首字母\n"
    "                     与之相符（hlm 找到 红楼梦）的图书：在终端上是一张表，\n"
    "                     否则是带表头的CSV；找到时退出状态为0，没有找到为1\n"
    "  文件为 -           表示标准输入（import）或标准输出（export的默认）\n"
    "\n"
    "选项：\n"
    "  --data 文件        使用这个数据文件，而不是当前文件夹中的 bookinformation；\n"
    "                     导出时这个文件必须存在\n"
    "  --encoding 字符集  CSV的字符集：utf-8 或 gbk。导出默认 utf-8；导入默认\n"
    "                     由文件判断：有UTF-8字节顺序标记或是有效的UTF-8文本\n"
    "                     按 utf-8 读，否则按 gbk 读；UTF-16 的文件不能导入；\n"
    "                     有效的UTF-8文本不能按 gbk 导入\n"
    "  --bom              导出时在开头写UTF-8字节顺序标记；find 也用这两个选项，\n"
    "                     给了其中之一时在终端上也写CSV\n"
    "  --replace          导入的图书取代目录中原有的全部图书\n"
    "  --allow-duplicates 导入时目录中已有的图书也照样再导入一份\n"
    "  --help             显示本说明\n"
    "  --version          显示版本\n"
    "\n"
    "CSV每行六项：书名,作者,分类号,出版单位,出版时间,价格。\n";

constexpr tool_description csv_tool = {
    .name = "vandrel-csv",
    .usage = usage_text,
    .version = SUITE_VERSION,
};

// Does not return, so the checks below need no else or return after it. `format` has to hold one
// %s, which `word` fills.
[[noreturn]] void usage_error(const char* format, const char* word) { refuse_command_line(csv_tool, format, word); }

// Only `a` is lowered, so `b` has to be given in lower case: "UTF-8" matches "utf-8". The loop
// stops at the end of the shorter word and the last test compares what stands there, so "gb" does
// not equal "gbk".
bool same_word(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (x != *b) return false;
    }
    return *a == *b;
}

// The options besides --help and --version, in the order of `csv_option`.
enum csv_option { data_option, encoding_option, bom_option, replace_option, allow_duplicates_option };
// A new option needs the same position here and in the enum, or the switch would run another
// option's case.
constexpr tool_option csv_options[] = {
    {"--data", true},
    {"--encoding", true},
    {"--bom"},
    {"--replace"},
    {"--allow-duplicates"},
};

}  // namespace

csv_request read_csv_command_line(int argc, char** argv) {
    argument_reader arguments(argc, argv, csv_tool, csv_options);
    csv_request chosen;
    int names = 0;
    int option = -1;
    const char* value = nullptr;
    while (arguments.next(option, value)) {
        switch (option) {
        case data_option: chosen.data_file = value; break;
        case encoding_option:
            if (same_word(value, "utf-8") || same_word(value, "utf8")) chosen.encoding = csv_encoding::utf8;
            else if (same_word(value, "gbk")) chosen.encoding = csv_encoding::gbk;
            else usage_error("不认识的字符集 %s：只能是 utf-8 或 gbk", value);
            // Tells a character set that was named from one left alone, even when the chosen value
            // equals the initial one.
            chosen.encoding_given = true;
            break;
        case bom_option: chosen.byte_order_mark = true; break;
        case replace_option: chosen.replace = true; break;
        case allow_duplicates_option: chosen.allow_duplicates = true; break;
        default:
            // Plain words land here and `names` counts them: in `import a.csv b.csv`, the first is
            // the command, the second the file, and the third is refused.
            if (names == 0) {
                if (std::strcmp(value, "export") == 0) chosen.what = csv_command::export_books;
                else if (std::strcmp(value, "import") == 0) chosen.what = csv_command::import_books;
                else if (std::strcmp(value, "find") == 0) chosen.what = csv_command::find_books;
                else usage_error("不认识的命令 %s：只有 export、import 和 find", value);
            } else if (names == 1) {
                chosen.file = value;
            } else {
                refuse_extra_argument(csv_tool, value);
            }
            ++names;
        }
    }
    // Tested first: with no command, `--allow-duplicates` alone would otherwise be answered as an
    // option that is only for import.
    if (chosen.what == csv_command::none) usage_error("缺少命令%s：export、import 或 find", "");
    if (chosen.what == csv_command::export_books && chosen.replace) usage_error("选项 %s 只用于 import", "--replace");
    if (chosen.what == csv_command::import_books && chosen.byte_order_mark) usage_error("选项 %s 只用于 export", "--bom");
    if (chosen.what != csv_command::import_books && chosen.allow_duplicates)
        usage_error("选项 %s 只用于 import", "--allow-duplicates");
    if (chosen.what == csv_command::find_books && chosen.replace) usage_error("选项 %s 只用于 import", "--replace");
    // An empty text counts as missing too, so find does not go on with nothing to look for.
    if (chosen.what == csv_command::find_books && (chosen.file == nullptr || chosen.file[0] == '\0'))
        usage_error("缺少要查找的文字%s", "");
    // Matters for export and find; import with `--bom` has already ended above.
    if (chosen.byte_order_mark && chosen.encoding == csv_encoding::gbk) usage_error("选项 %s 只用于 UTF-8", "--bom");
    // Export has no such check, so its `file` may stay null and the caller has to expect that.
    if (chosen.what == csv_command::import_books && chosen.file == nullptr) usage_error("缺少要导入的文件%s", "");
    return chosen;
}
