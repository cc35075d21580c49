// What the benchmarks share: a full table and a count of write(2) calls.
#pragma once

// Every write(2) goes through a counter when the benchmark is linked with -Wl,--wrap=write.
extern long write_calls;

// 999 live books, class numbers in no order and with repeats.
void fill_full_table();
