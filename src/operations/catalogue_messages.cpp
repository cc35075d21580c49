// The sentences about the catalogue's file that need no book table: the prototype links these alone.
#include "operations/catalogue_file.h"

#include "console/console.h"

// Codes without a sentence of their own, `none` and `not_regular` among them, get the general one,
// so callers test for success first.
const char* file_write_reason(file_error error) {
    switch (error) {
    case file_error::no_permission: return "没有写入权限";
    case file_error::disk_full: return "磁盘空间不足";
    case file_error::too_large: return "文件超出大小限制";
    case file_error::missing_folder: return "找不到所在的文件夹";
    case file_error::missing_drive: return "找不到所在的驱动器";
    default: return "无法写入数据文件";
    }
}

// `too_large` has no case here and would read as "无法打开"; say_load_refused catches it earlier,
// because that line needs the record count and the limit.
const char* file_read_reason(file_error error) {
    switch (error) {
    case file_error::no_permission: return "没有读取权限";
    case file_error::not_regular: return "不是普通文件";
    case file_error::dangling_link: return "链接指向的文件不存在";
    case file_error::read_failed: return "读取时出错";
    case file_error::missing_folder: return "路径中有不是文件夹的部分";
    case file_error::missing_drive: return "找不到所在的驱动器";
    default: return "无法打开";
    }
}

// Taking the lock involves a lock file, so the write reasons serve; `not_regular` is caught first,
// since their default would blame the data file.
const char* lock_failure_reason(const file_lock& lock) {
    return lock.error == file_error::not_regular ? "锁文件不是普通文件" : file_write_reason(lock.error);
}

// Prints nothing for a lock that is held or read-only, so a caller may not count on a line
// appearing.
void say_lock_refused(const file_lock& lock, const char* shown_name, const char* speaker, const char* ending) {
    if (lock.state == lock_state::busy)
        err_printf("%s数据文件 %s 已在另一个程序中打开%s", speaker, shown_name, ending);
    else if (lock.state == lock_state::failed)
        err_printf("%s无法锁定数据文件 %s：%s%s", speaker, shown_name, lock_failure_reason(lock), ending);
}

void lock_data_file_or_exit(const char* path, const char* shown_name) {
    file_lock lock = lock_whole_file(path);
    // A read-only lock lets the program start as a held one does.
    if (lock.state == lock_state::held || lock.state == lock_state::read_only) return;
    say_lock_refused(lock, shown_name, "", program_refusal_ending);
    console_exit(1);
}

// Does not wait for a key, which lets leave_all_the_same put its own question right after the
// line.
void say_failed_save(file_error error, const char* file_name) {
    if (file_name == nullptr) out_printf("保存失败：%s，图书信息仍在内存中。\n", file_write_reason(error));
    else out_printf("保存数据文件 %s 失败：%s，图书信息仍在内存中。\n", file_name, file_write_reason(error));
}

void report_failed_save(file_error error, const char* file_name) {
    // save() calls this after every save, so success must return before the key wait.
    if (error == file_error::none) return;
    say_failed_save(error, file_name);
    wait_for_key();
}
