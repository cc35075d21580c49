#include "store/data_file.h"

#include "console/console.h"
#include "store/book_table.h"
#include "store/table_sizes.h"

#include <algorithm>

namespace {

const char* data_file = default_data_file_name;

// One whole file image of the fullest table any program keeps on disk, and room for a trailing partial
// record, which is ignored.
unsigned char file_image[most_stored_records * record_image_size + record_image_size - 1];

const char* write_reason(file_error error) {
    switch (error) {
    case file_error::no_permission: return "没有写入权限";
    case file_error::disk_full: return "磁盘空间不足";
    case file_error::too_large: return "文件超出大小限制";
    case file_error::missing_folder: return "找不到所在的文件夹";
    default: return "无法写入数据文件";
    }
}

const char* read_reason(file_error error) {
    switch (error) {
    case file_error::no_permission: return "没有读取权限";
    case file_error::not_regular: return "不是普通文件";
    case file_error::dangling_link: return "链接指向的文件不存在";
    case file_error::read_failed: return "读取时出错";
    case file_error::missing_folder: return "路径中有不是文件夹的部分";
    default: return "无法打开";
    }
}

}  // namespace

void use_data_file(const char* path) { data_file = path; }

const char* data_file_path() { return data_file; }

file_lock lock_catalogue() { return lock_whole_file(data_file); }

catalogue_load load_catalogue() {
    count = 0;
    whole_file_read file = read_whole_file(data_file, file_image);
    if (file.error == file_error::missing) return {};
    if (file.error != file_error::none)
        return {file.error, file.error == file_error::too_large ? file.file_size / record_image_size : 0};
    std::size_t records = file.size / record_image_size;
    // A smaller table than the file's holds none of it: refused whole, never cut.
    if (records > static_cast<std::size_t>(table_capacity())) return {file_error::too_large, records};
    for (std::size_t k = 0; k < records; ++k) {
        decode_record(const_record_image(file_image + k * record_image_size, record_image_size), info[k + 1]);
        ++count;
    }
    return {file_error::none, records};
}

void lock_data_file_or_exit(const char* path, const char* shown_name) {
    file_lock lock = lock_whole_file(path);
    switch (lock.state) {
    case lock_state::held:
    case lock_state::read_only: return;
    case lock_state::busy: out_printf("数据文件 %s 已在另一个程序中打开，程序结束。\n", shown_name); break;
    case lock_state::failed:
        out_printf("无法锁定数据文件 %s：%s，程序结束。\n", shown_name,
                   lock.error == file_error::not_regular ? "锁文件不是普通文件" : write_reason(lock.error));
        break;
    }
    console_exit(1);
}

void load() {
    catalogue_load loaded = load_catalogue();
    if (loaded.error == file_error::none) return;
    if (loaded.error == file_error::too_large)
        out_printf("数据文件 %s 有 %llu 条记录，超过上限 %d 条，程序结束。\n", data_file,
                   static_cast<unsigned long long>(loaded.records), std::min(table_capacity(), most_stored_records));
    else
        out_printf("无法读取数据文件 %s：%s，程序结束。\n", data_file, read_reason(loaded.error));
    console_exit(1);
}

void save(int N) {
    N = std::clamp(N, 0, count);
    for (int slot = 1; slot <= N; ++slot)
        encode_record(info[slot], record_image(file_image + (slot - 1) * record_image_size, record_image_size));
    report_failed_save(replace_whole_file(
        data_file, std::span<const unsigned char>(file_image, static_cast<std::size_t>(N) * record_image_size)));
}

void report_failed_save(file_error error) {
    if (error == file_error::none) return;
    out_printf("保存失败：%s，图书信息仍在内存中。\n", write_reason(error));
    wait_for_key();
}
