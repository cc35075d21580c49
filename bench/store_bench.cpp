// Load and save of a full table, and one menu redraw, with the write calls each makes.
#include "console/console.h"
#include "console/menu.h"
#include "store/book_table.h"
#include "store/data_file.h"
#include "support/test_console.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

// Every write(2) of the store goes through here (the link wraps it), so the calls can be counted.
static long write_calls;
extern "C" ssize_t __real_write(int fd, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    ++write_calls;
    return __real_write(fd, data, size);
}

namespace {

void fill_full_table() {
    clear_book_table();
    for (int slot = 1; slot <= table_capacity(); ++slot) {
        std::snprintf(info[slot].book_name, text_field_size, "书名%d", slot);
        std::strcpy(info[slot].book_author, "作者");
        info[slot].list_number = slot * 7 % 1000;
        std::strcpy(info[slot].Press, "出版社");
        std::strcpy(info[slot].time_publish, "2020-01");
        info[slot].price = 12.5;
        info[slot].flag3 = 1;
    }
    count = table_capacity();
}

// The benchmarks work in a folder of their own.
struct bench_folder {
    bench_folder() {
        char pattern[] = "/tmp/vandrel-bench-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::current_path(path);
    }
    ~bench_folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

void SaveFullTable(benchmark::State& state) {
    bench_folder folder;
    test_console::reset("");
    fill_full_table();
    write_calls = 0;
    for (auto _ : state) save(count);
    state.counters["write_calls_per_save"] = benchmark::Counter(static_cast<double>(write_calls) / state.iterations());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("bookinformation"));
}
BENCHMARK(SaveFullTable)->Unit(benchmark::kMicrosecond);

void LoadFullTable(benchmark::State& state) {
    bench_folder folder;
    test_console::reset("");
    fill_full_table();
    save(count);
    for (auto _ : state) {
        clear_book_table();
        load();
        benchmark::DoNotOptimize(count);
    }
    if (count != table_capacity()) state.SkipWithError("the table did not come back whole");
}
BENCHMARK(LoadFullTable)->Unit(benchmark::kMicrosecond);

void MenuRedraw(benchmark::State& state) {
    long writes = 0;
    for (auto _ : state) {
        test_console::reset("");
        menu();
        out_flush();
        for (const auto& e : test_console::events()) writes += e.kind == test_console::event::text;
    }
    state.counters["writes_per_menu"] = benchmark::Counter(static_cast<double>(writes) / state.iterations());
}
BENCHMARK(MenuRedraw);

}  // namespace

BENCHMARK_MAIN();
