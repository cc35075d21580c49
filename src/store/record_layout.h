// The stored image's layout, which the record (book_record.h) and the writer of its fields
// (book_fields_image.h) both build on.
#pragma once

#include <cstddef>

inline constexpr std::size_t text_field_size = 22;  // 21 bytes of text and the terminating zero
inline constexpr std::size_t record_image_size = 112;

// The stored image: these offsets are the data file's format, shared with every copy of the program.
namespace record_offset {
inline constexpr std::size_t book_name = 0;
inline constexpr std::size_t book_author = 22;
inline constexpr std::size_t list_number = 44;
inline constexpr std::size_t Press = 48;
inline constexpr std::size_t time_publish = 70;
inline constexpr std::size_t padding = 92;
inline constexpr std::size_t price = 96;
inline constexpr std::size_t flag3 = 104;
inline constexpr std::size_t FLAG = 108;
}  // namespace record_offset
