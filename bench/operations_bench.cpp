// The operations that need no typing of books, on a full table of 999: list, a search that finds nothing,
// sort, and deletion with its save. Write calls per operation: write(2) of the data file (the link wraps
// it) and the console's writes to the terminal (each a write(2) on a real terminal).
#include "bench_support.h"
#include "console/console.h"
#include "operations/operations.h"
#include "store/book_table.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <benchmark/benchmark.h>

namespace {

long console_writes() {
    long writes = 0;
    for (const auto& e : test_console::events()) writes += e.kind == test_console::event::text;
    return writes;
}

// Runs `operation` once per iteration on the full table; `prepare` (not timed) sets the table up before each.
template <typename Prepare, typename Operation>
void run(benchmark::State& state, Prepare prepare, Operation operation, const char* input = "") {
    current_scratch_folder folder;  // the data file is relative to it
    fill_full_table();
    long terminal_writes = 0;
    long file_writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        test_console::reset(input);
        long before = write_calls;
        state.ResumeTiming();
        operation();
        out_flush();
        state.PauseTiming();
        file_writes += write_calls - before;
        terminal_writes += console_writes();
        state.ResumeTiming();
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["terminal_writes"] = benchmark::Counter(static_cast<double>(terminal_writes) / iterations);
    state.counters["file_writes"] = benchmark::Counter(static_cast<double>(file_writes) / iterations);
}

void ListFullTable(benchmark::State& state) {
    run(state, [] {}, [] { show(count); });
}
BENCHMARK(ListFullTable)->Unit(benchmark::kMicrosecond);

void SearchMiss(benchmark::State& state) {
    run(state, [] {}, [] { benchmark::DoNotOptimize(find_bookname("没有这本书")); });
}
BENCHMARK(SearchMiss)->Unit(benchmark::kMicrosecond);

void SortOnly(benchmark::State& state) {
    run(state, fill_full_table, [] { benchmark::DoNotOptimize(sort_without_saving(count)); });
}
BENCHMARK(SortOnly)->Unit(benchmark::kMicrosecond);

// The whole key: sort, save of the live books, the sorted list, the key wait.
void SortSaveAndList(benchmark::State& state) {
    run(state, fill_full_table, [] { sort(count); });
}
BENCHMARK(SortSaveAndList)->Unit(benchmark::kMicrosecond);

// The last book found by title, deleted, and the table saved on leaving.
void DeleteAndSave(benchmark::State& state) {
    run(state, [] { info[count].flag3 = 1; }, [] { Delete_list(); }, "1书名999\n1\n0\n");
}
BENCHMARK(DeleteAndSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
