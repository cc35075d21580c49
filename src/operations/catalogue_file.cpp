// The programs' load and save of the book table, with what the user is told when they fail.
#include "operations/catalogue_file.h"

#include "console/console.h"
#include "store/book_table.h"
#include "store/table_sizes.h"

#include <algorithm>

void load() {
    catalogue_load loaded = load_catalogue();
    if (loaded.error == file_error::none) return;
    if (loaded.error == file_error::too_large)
        out_printf("数据文件 %s 有 %llu 条记录，超过上限 %d 条，程序结束。\n", data_file_path(),
                   static_cast<unsigned long long>(loaded.records), std::min(table_capacity(), most_stored_records));
    else
        out_printf("无法读取数据文件 %s：%s，程序结束。\n", data_file_path(), file_read_reason(loaded.error));
    console_exit(1);
}

namespace {
bool unsaved_change;
}

void mark_unsaved_change() { unsaved_change = true; }
bool has_unsaved_changes() { return unsaved_change; }

void save_before_ending(int N) {
    if (!unsaved_change) return;
    file_error error = save_catalogue(N);
    if (error == file_error::none) {
        unsaved_change = false;
        out_printf("程序结束前已保存 %d 本图书。\n", live_books());
    } else {
        out_printf("程序结束前保存失败：%s，未保存的图书信息已丢失。\n", file_write_reason(error));
    }
}

void save(int N) {
    file_error error = save_catalogue(N);
    if (error == file_error::none) unsaved_change = false;
    report_failed_save(error);
}
