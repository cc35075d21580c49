#include "store/data_file.h"

#include "store/book_table.h"
#include "store/table_sizes.h"

#include <algorithm>
#include <cstring>

namespace {

const char* data_file = default_data_file_name;

// One whole file image of the fullest table any program keeps on disk, and room for a trailing partial
// record, which is ignored.
unsigned char file_image[most_stored_records * record_image_size + record_image_size - 1];

}  // namespace

void use_data_file(const char* path) { data_file = path; }

const char* data_file_path() { return data_file; }

file_lock lock_catalogue() { return lock_whole_file(data_file); }

namespace {

// The table's slots 1 on as the bytes a read fills: the file's records land where they are kept, so that a
// load touches the table's memory only, not a second image of the file as well.
std::span<unsigned char> table_bytes() {
    return {reinterpret_cast<unsigned char*>(&info[1]), static_cast<std::size_t>(table_capacity()) * record_image_size};
}

// Slots 1 to `records` made the books that the records read at `images` store, each record's image copied
// out first: the images may be the slots themselves.
void decode_records(const unsigned char* images, std::size_t records) {
    for (std::size_t k = 0; k < records; ++k) {
        unsigned char image[record_image_size];
        std::memcpy(image, images + k * record_image_size, record_image_size);
        decode_record(const_record_image(image, record_image_size), info[k + 1]);
    }
}

}  // namespace

catalogue_load load_catalogue() {
    count = 0;
    std::span<unsigned char> slots = table_bytes();
    whole_file_read file = read_whole_file(data_file, slots);
    bool in_slots = true;
    // A full table's file with a partial record after its last is read whole into the file's image instead.
    if (file.error == file_error::too_large && file.file_size / record_image_size <= static_cast<std::size_t>(table_capacity())) {
        file = read_whole_file(data_file, file_image);
        in_slots = false;
    }
    if (file.error == file_error::missing) return {};
    if (file.error != file_error::none) {
        std::memset(slots.data(), 0, slots.size());  // whatever a failed read left there is no book
        return {file.error, file.error == file_error::too_large ? file.file_size / record_image_size : 0};
    }
    std::size_t records = file.size / record_image_size;
    // A smaller table than the file's holds none of it: refused whole, never cut.
    if (records > static_cast<std::size_t>(table_capacity())) return {file_error::too_large, records};
    if (in_slots)
        std::memset(slots.data() + records * record_image_size, 0, file.size % record_image_size);  // a partial record
    decode_records(in_slots ? slots.data() : file_image, records);
    count = static_cast<int>(records);
    return {file_error::none, records};
}

file_error save_catalogue(int N) {
    N = std::clamp(N, 0, count);
    for (int slot = 1; slot <= N; ++slot)
        encode_record(info[slot], record_image(file_image + (slot - 1) * record_image_size, record_image_size));
    return replace_whole_file(data_file,
                              std::span<const unsigned char>(file_image, static_cast<std::size_t>(N) * record_image_size));
}
