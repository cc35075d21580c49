// The programs' load and save of the book table, with what the user is told when they fail.
#include "operations/catalogue_file.h"

#include "console/console.h"
#include "store/book_table.h"
#include "store/table_sizes.h"

#include <algorithm>

void say_load_refused(const catalogue_load& loaded, const char* shown_name, const char* speaker, const char* ending) {
    if (loaded.error == file_error::too_large)
        err_printf("%s数据文件 %s 有 %llu 条记录，超过上限 %d 条%s", speaker, shown_name,
                   static_cast<unsigned long long>(loaded.records), std::min(table_capacity(), most_stored_records),
                   ending);
    else
        err_printf("%s无法读取数据文件 %s：%s%s", speaker, shown_name, file_read_reason(loaded.error), ending);
}

void load() {
    catalogue_load loaded = load_catalogue();
    if (loaded.error == file_error::none) return;
    say_load_refused(loaded, data_file_path(), "", program_refusal_ending);
    console_exit(1);
}

void open_catalogue_or_exit() {
    lock_data_file_or_exit(data_file_path(), data_file_path());
    load();
    console_on_ending([] { save_before_ending(count); });
}

namespace {
bool unsaved_change;
int slots_to_save;  // the N of the last save, which a retry writes again

// Whether the user, told that the table could not be written, still wants to leave: one key, '1' or '0';
// any other key is read again. The end of the keys goes back to the menu, which then ends the program.
bool leave_all_the_same(file_error error) {
    say_failed_save(error);
    out_text("是否仍要退出？\n1.是\t0.否\n");
    for (;;) {
        int key = get_key();
        if (key == '1') return true;
        if (key == '0' || key == end_of_input) return false;
    }
}

}  // namespace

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
    slots_to_save = N;
    file_error error = save_catalogue(N);
    if (error == file_error::none) unsaved_change = false;
    report_failed_save(error);
}

bool may_leave_after_last_save() {
    if (!has_unsaved_changes()) return true;
    file_error error = save_catalogue(slots_to_save);
    if (error != file_error::none) return leave_all_the_same(error);
    unsaved_change = false;
    return true;
}
