// A line of redirected input as it stands, taken one byte at a time, so that nothing past the line end is
// read: what every platform does when standard input is a file or a pipe.
#pragma once

#include <cstddef>

// At most `capacity` bytes, ending with the line end when the line ends within them; 0 only at the end
// of input. `read_byte` gives the next byte, or a negative value at the end.
template <typename ReadByte>
std::size_t read_byte_line(char* buffer, std::size_t capacity, ReadByte read_byte) {
    std::size_t length = 0;
    while (length < capacity) {
        int byte = read_byte();
        if (byte < 0) break;
        buffer[length++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    return length;
}
