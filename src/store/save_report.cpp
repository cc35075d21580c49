/*
 * Maps a save's outcome to fixed wording and prints it, staying silent on success.
 */
#include "store/save_report.h"

#include "console/console.h"

// Values without a case, even none, get the general default text, so report_failed_save tests for
// none first.
const char* file_error_text(file_error error) {
    switch (error) {
    case file_error::no_permission: return "没有写入权限";
    case file_error::disk_full: return "磁盘空间不足";
    case file_error::too_large: return "文件超出大小限制";
    case file_error::missing_folder: return "找不到所在的文件夹";
    default: return "无法写入数据文件";
    }
}

void report_failed_save(file_error error) {
    if (error != file_error::none) out_printf("保存失败：%s，图书信息仍在内存中。\n", file_error_text(error));
}
