// Load and save of a full table, and one menu redraw, with the write calls each makes.
#include "bench_support.h"
#include "console/console.h"
#include "console/menu.h"
#include "operations/catalogue_file.h"
#include "store/book_table.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void SaveFullTable(benchmark::State& state) {
    current_scratch_folder folder;  // the data file is relative to it
    test_console::reset("");
    fill_full_table();
    write_calls = 0;
    for (auto _ : state) save(count);
    state.counters["write_calls_per_save"] = benchmark::Counter(static_cast<double>(write_calls) / state.iterations());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("bookinformation"));
}
BENCHMARK(SaveFullTable)->Unit(benchmark::kMicrosecond);

void LoadFullTable(benchmark::State& state) {
    current_scratch_folder folder;  // the data file is relative to it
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
