// Overwriting memory that held typed secrets, in a way the compiler may not leave out.
#pragma once

#include <cstddef>

inline void wipe_bytes(void* memory, std::size_t size) {
    volatile unsigned char* bytes = static_cast<unsigned char*>(memory);
    for (std::size_t k = 0; k < size; ++k) bytes[k] = 0;
}
