// What the benchmarks share: a full table, a folder of their own, and a count of write(2) calls.
#pragma once

#include <filesystem>

// Every write(2) goes through a counter when the benchmark is linked with -Wl,--wrap=write.
extern long write_calls;

// 999 live books, class numbers in no order and with repeats.
void fill_full_table();

// The data file is relative: each benchmark works in a folder of its own, removed afterwards.
struct bench_folder {
    bench_folder();
    ~bench_folder();
    std::filesystem::path path;
};
