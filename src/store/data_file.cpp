#include "store/data_file.h"

#include "store/book_table.h"
#include "store/table_sizes.h"

#include <algorithm>

namespace {

const char* data_file = default_data_file_name;

// One whole file image of the fullest table any program keeps on disk, and room for a trailing partial
// record, which is ignored.
unsigned char file_image[most_stored_records * record_image_size + record_image_size - 1];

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

file_error save_catalogue(int N) {
    N = std::clamp(N, 0, count);
    for (int slot = 1; slot <= N; ++slot)
        encode_record(info[slot], record_image(file_image + (slot - 1) * record_image_size, record_image_size));
    return replace_whole_file(data_file,
                              std::span<const unsigned char>(file_image, static_cast<std::size_t>(N) * record_image_size));
}
