// vandrel-csv's commands: what each does and says, and the status it ends the tool with.
#include "operations/csv_commands.h"

#include "console/console.h"
#include "operations/book_lookup.h"
#include "operations/catalogue_file.h"
#include "operations/import_doubles.h"
#include "store/book_table.h"
#include "store/whole_file.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int status_done = 0;
constexpr int status_refused = 1;  // bad rows, too many books, the catalogue busy or unreadable, a failed write
constexpr int status_usage = 2;    // a missing file

// The tool's name before each line of its own, as a shell's tools say theirs.
#define CSV_TOOL_LINE(text) "vandrel-csv：" text
constexpr const char tool_speaker[] = CSV_TOOL_LINE("");

// File names and option words as the user typed them, for messages.
char shown_file[4096];
const char* shown(const char* typed, char (&buffer)[4096]) {
    std::string_view text = command_line_text(typed, std::span(buffer, sizeof buffer - 1));
    buffer[text.size()] = '\0';
    return buffer;
}
const char* file_shown(const char* path) { return shown(path, shown_file); }

[[noreturn]] void finish(int status) { console_exit(status); }

// "-" names standard input or output, as for other console tools.
bool is_standard_stream(const char* file) { return file == nullptr || std::strcmp(file, "-") == 0; }

constexpr const char standard_input_name[] = "标准输入";

// Why a CSV or the data file could not be written, in words that name neither.
const char* write_failure_text(file_error error) {
    switch (error) {
    case file_error::not_regular: return "不是普通文件、FIFO或字符设备，不会写入";
    case file_error::dangling_link: return file_read_reason(error);
    case file_error::none:
    case file_error::no_permission:
    case file_error::disk_full:
    case file_error::too_large:
    case file_error::missing_folder:
    case file_error::missing_drive: return file_write_reason(error);
    default: return "无法写入";
    }
}

void say_standard_output_failed(file_error error) {
    err_printf(CSV_TOOL_LINE("无法把CSV写到标准输出：%s。"), write_failure_text(error));
}

char shown_data_file[4096];

// The catalogue in the table, or one line saying why not and status 1.
void load_or_finish() {
    catalogue_load loaded = load_catalogue();
    if (loaded.error == file_error::none) return;
    say_load_refused(loaded, shown(data_file_path(), shown_data_file), tool_speaker, "。");
    finish(status_refused);
}

// The catalogue held for this process, as the programs hold it, or one line saying why not and status 1.
// A folder that cannot take the lock file cannot take a save either: the save then says why.
void lock_or_finish() {
    file_lock lock = lock_catalogue();
    if (lock.state == lock_state::held || lock.state == lock_state::read_only) return;
    say_lock_refused(lock, shown(data_file_path(), shown_data_file), tool_speaker, "；没有导入任何图书。");
    finish(status_refused);
}

// A signal that ends the tool amid a save takes the save's temporary file with it, then ends it as it would
// have; a signal the tool was started with ignored stays ignored.
void end_without_leftover(int signal_number) {
    remove_save_in_progress();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void leave_no_save_behind_on_signals() {
    static constexpr int ending_signals[] = {
        SIGINT, SIGTERM,
#ifdef SIGHUP
        SIGHUP,
#endif
#ifdef SIGQUIT
        SIGQUIT,
#endif
    };
    for (int signal_number : ending_signals)
        if (std::signal(signal_number, end_without_leftover) == SIG_IGN) std::signal(signal_number, SIG_IGN);
}

// --- export ---------------------------------------------------------------------------------------------------

[[noreturn]] void export_books(const csv_request& chosen) {
    // Saves replace the data file whole, so a read beside a running program sees one save or the next.
    // A data file named on the command line must be there: a mistyped name is no empty catalogue.
    if (chosen.data_file != nullptr && read_whole_file(data_file_path(), {}).error == file_error::missing) {
        err_printf(CSV_TOOL_LINE("找不到数据文件 %s；没有导出任何图书。"), shown(data_file_path(), shown_data_file));
        finish(status_refused);
    }
    leave_no_save_behind_on_signals();
    load_or_finish();
    csv_text text = export_csv(chosen.encoding, chosen.byte_order_mark);
    if (text.replaced_texts > 0)
        err_printf(CSV_TOOL_LINE("有%d项文字含有不是GBK的字节，这些字节写成了“?”。"), text.replaced_texts);
    if (is_standard_stream(chosen.file)) {
        // A console that shows characters shows the CSV's, whatever its character set; elsewhere the bytes go.
        if (out_text_to_console(text.bytes, chosen.encoding == csv_encoding::utf8)) {
            if (out_all_written()) finish(status_done);
            say_standard_output_failed(file_error::other);
            finish(status_refused);
        }
        file_error error = write_standard_output(text.bytes);
        if (error != file_error::none) {
            say_standard_output_failed(error);
            finish(status_refused);
        }
        finish(status_done);
    }
    whole_output written = write_whole_output(chosen.file, text.bytes);
    if (written.error != file_error::none) {
        err_printf("%s：无法写入：%s。", file_shown(chosen.file), write_failure_text(written.error));
        finish(status_refused);
    }
    // Into standard output by its name (/dev/stdout): the CSV is all that goes there.
    if (written.standard_output) finish(status_done);
    out_printf("已把%d本图书写入 %s。\n", text.books, file_shown(chosen.file));
    finish(status_done);
}

// --- import ---------------------------------------------------------------------------------------------------

// No list of at most 999 books comes near this size; a file past it is refused unread.
unsigned char import_text[8 * 1024 * 1024];

// At most this many problems are listed; the rest are counted.
constexpr int most_problems_listed = 20;

struct report_context {
    const char* file;
    int problems = 0;
};

// What is wrong, as a format for the problem's one number: its detail, or the character for not_in_gbk.
const char* fault_format(csv_fault fault) {
    switch (fault) {
    case csv_fault::other_separator: return "第一行只有一项，其中有%s：各项要用逗号分隔，请把文件另存为以逗号分隔的CSV。";
    case csv_fault::unknown_header:
        return "第一行像是表头，但认不出各项：表头应为 书名,作者,分类号,出版单位,出版时间,价格"
               "（或 Title,Author,Class,Publisher,Published,Price），不是表头的话请删去这一行。";
    case csv_fault::missing_field: return "这一行只有%lu项，应有6项";
    case csv_fault::extra_fields: return "多余（这一行有%lu项，应有6项）";
    case csv_fault::empty: return "不能为空";
    case csv_fault::invalid_utf8: return "不是有效的UTF-8文本";
    case csv_fault::invalid_gbk: return "不是有效的GBK文本";
    case csv_fault::not_in_gbk: return "含有GBK中没有的字符 U+%04lX";
    case csv_fault::blank: return "含有空白，每项只能是一个词";
    case csv_fault::control: return "含有控制字符";
    case csv_fault::too_long: return "GBK编码后有%lu字节，最多21字节";
    case csv_fault::not_integer: return "不是整数";
    case csv_fault::integer_range: return "超出32位整数的范围（-2147483648 到 2147483647）";
    case csv_fault::not_number: return "不是数";
    case csv_fault::number_range: return "超出能表示的范围";
    case csv_fault::not_finite: return "不是有限的数";
    case csv_fault::bad_quotes: return "引号不成对或位置不对，无法读下去";
    case csv_fault::field_too_long: return "有一项超过%lu字节，无法读下去";
    }
    return "";
}

void report_problem(const csv_problem& problem, void* context) {
    auto* report = static_cast<report_context*>(context);
    const char* file = report->file;
    // What the first row says of the whole file: a line of its own, before the row's faults, no fault itself.
    if (problem.fault == csv_fault::other_separator || problem.fault == csv_fault::unknown_header) {
        char hint[512];
        std::snprintf(hint, sizeof hint, fault_format(problem.fault), problem.detail == ';' ? "分号" : "制表符");
        err_printf("%s：%s", file, hint);
        return;
    }
    if (++report->problems > most_problems_listed) return;
    char text[256];
    unsigned long number = problem.fault == csv_fault::not_in_gbk ? static_cast<unsigned long>(problem.character)
                                                                   : static_cast<unsigned long>(problem.detail);
    std::snprintf(text, sizeof text, fault_format(problem.fault), number);
    if (problem.field < 0) {
        err_printf("%s:%d: %s", file, problem.line, text);
    } else if (problem.field < csv_fields) {
        std::string_view name = csv_field_names[static_cast<std::size_t>(problem.field)];
        err_printf("%s:%d: %.*s：%s", file, problem.line, static_cast<int>(name.size()), name.data(), text);
    } else {
        err_printf("%s:%d: 第%d项：%s", file, problem.line, problem.field + 1, text);
    }
}

// The character set to read the file in: the one asked for, or the one its bytes tell; one line and status 1
// for a file that cannot be read as text of either.
csv_encoding encoding_or_finish(const csv_request& chosen, std::span<const unsigned char> text, const char* file) {
    csv_charset charset = csv_charset_of(text);
    if (charset == csv_charset::utf16) {
        err_printf("%s：文件是UTF-16编码的，不能导入；请另存为UTF-8或GBK的CSV。没有导入任何图书。", file);
        finish(status_refused);
    }
    if (!chosen.encoding_given) return charset == csv_charset::gbk ? csv_encoding::gbk : csv_encoding::utf8;
    if (chosen.encoding == csv_encoding::gbk && charset == csv_charset::utf8) {
        err_printf("%s：文件是有效的UTF-8文本，按GBK读会成为乱码；请去掉 --encoding gbk。没有导入任何图书。", file);
        finish(status_refused);
    }
    return chosen.encoding;
}

[[noreturn]] void import_books(const csv_request& chosen) {
    bool from_standard_input = is_standard_stream(chosen.file);
    const char* file = from_standard_input ? standard_input_name : file_shown(chosen.file);
    whole_file_read read = read_whole_input(from_standard_input ? nullptr : chosen.file, import_text);
    if (read.error == file_error::missing) {
        err_printf(CSV_TOOL_LINE("找不到文件 %s"), file);
        finish(status_usage);
    }
    if (read.error == file_error::too_large) {
        // A pipe is not read to its end: its size is not known.
        constexpr unsigned long long mebibytes = sizeof import_text / (1024 * 1024);
        if (read.file_size > sizeof import_text)
            err_printf("%s：文件有%llu字节，超过%llu MiB，不会是一份能导入的图书清单；没有导入任何图书。", file,
                       static_cast<unsigned long long>(read.file_size), mebibytes);
        else
            err_printf("%s：文件超过%llu MiB，不会是一份能导入的图书清单；没有导入任何图书。", file, mebibytes);
        finish(status_refused);
    }
    if (read.error != file_error::none) {
        err_printf(CSV_TOOL_LINE("无法读取文件 %s：%s"), file, file_read_reason(read.error));
        finish(status_usage);
    }

    std::span<const unsigned char> text(import_text, read.size);
    csv_encoding encoding = encoding_or_finish(chosen, text, file);
    report_context context{file};
    csv_check check = check_csv(text, encoding, report_problem, &context);
    if (context.problems > most_problems_listed)
        err_printf("%s：另有%d处错误没有列出。", file, context.problems - most_problems_listed);
    if (!check.passed()) {
        if (check.stopped) err_printf("%s：文件没有读完；没有导入任何图书。", file);
        else err_printf("%s：%d行有误；没有导入任何图书。", file, check.bad_rows);
        finish(status_refused);
    }

    // No book to take: nothing is written, not even an empty catalogue where there was none.
    if (check.rows == 0) {
        out_printf("%s中没有图书；没有导入任何图书，目录没有改变。\n", file);
        finish(status_done);
    }

    leave_no_save_behind_on_signals();
    lock_or_finish();
    load_or_finish();
    if (!chosen.replace && !chosen.allow_duplicates && !doubles_allowed(file)) finish(status_refused);
    int kept = chosen.replace ? 0 : live_books();
    int room = table_capacity() - kept;
    if (check.rows > room) {
        err_printf("%s：有%d本图书，目录中已有%d本，最多还能导入%d本（共%d本）；没有导入任何图书。", file, check.rows,
                kept, room, table_capacity());
        finish(status_refused);
    }
    take_checked_books(chosen.replace);
    file_error error = save_catalogue(count);
    if (error != file_error::none) {
        err_printf(CSV_TOOL_LINE("保存失败：%s；数据文件没有改变。"), write_failure_text(error));
        finish(status_refused);
    }
    if (check.skipped_rows > 0)
        out_printf("已导入%d本图书，目录中现有%d本；跳过了%d个只有逗号或空白的行。\n", check.rows, count,
                   check.skipped_rows);
    else
        out_printf("已导入%d本图书，目录中现有%d本。\n", check.rows, count);
    finish(status_done);
}

// --- find -----------------------------------------------------------------------------------------------------

char find_text[4096];

// As export reads the catalogue: without the lock, a save being whole or not yet made.
[[noreturn]] void find_books(const csv_request& chosen) {
    if (chosen.data_file != nullptr && read_whole_file(data_file_path(), {}).error == file_error::missing) {
        err_printf(CSV_TOOL_LINE("找不到数据文件 %s。"), shown(data_file_path(), shown_data_file));
        finish(status_usage);
    }
    load_or_finish();
    std::string_view text = command_line_text(chosen.file, std::span(find_text, sizeof find_text));
    // Asked for an encoding, a terminal gets the CSV too.
    bool as_table = text_to_terminal() && !chosen.encoding_given && !chosen.byte_order_mark;
    lookup_outcome found = show_found_books(text, chosen.encoding, chosen.byte_order_mark, as_table, out_columns());
    if (found.error != file_error::none) {
        say_standard_output_failed(found.error);
        finish(status_refused);
    }
    if (found.books > 0) finish(status_done);
    err_printf(CSV_TOOL_LINE("没有找到与“%s”相符的图书。"), file_shown(chosen.file));
    finish(status_refused);
}

}  // namespace

void run_csv_command(const csv_request& chosen) {
    if (chosen.data_file != nullptr) use_data_file(chosen.data_file);
    if (chosen.what == csv_command::export_books) export_books(chosen);
    if (chosen.what == csv_command::find_books) find_books(chosen);
    import_books(chosen);
}
