// vandrel-csv's work on a full catalogue: the export of 999 books, and the import of their CSV (every row
// parsed, converted and checked, the table rebuilt), with and without the save that follows it.
#include "bench_support.h"
#include "store/book_table.h"
#include "store/csv_file.h"
#include "store/data_file.h"
#include "support/run_program.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

csv_encoding encoding_of(const benchmark::State& state) {
    return state.range(0) == 0 ? csv_encoding::utf8 : csv_encoding::gbk;
}

void no_report(const csv_problem&, void*) {}

// The CSV of a full table, kept apart from the export buffer that the next export reuses.
std::vector<unsigned char> full_table_csv(csv_encoding encoding) {
    fill_full_table();
    csv_text text = export_csv(encoding, false);
    return std::vector<unsigned char>(text.bytes.begin(), text.bytes.end());
}

void ExportCsv999(benchmark::State& state) {
    fill_full_table();
    csv_text text;
    for (auto _ : state) {
        text = export_csv(encoding_of(state), false);
        benchmark::DoNotOptimize(text.bytes.data());
    }
    if (text.books != table_capacity()) state.SkipWithError("the export left out books");
    state.counters["bytes"] = static_cast<double>(text.bytes.size());
}
BENCHMARK(ExportCsv999)->Arg(0)->Arg(1)->ArgName("gbk")->Unit(benchmark::kMicrosecond);

void ImportCsv999(benchmark::State& state) {
    std::vector<unsigned char> text = full_table_csv(encoding_of(state));
    bool whole = true;
    for (auto _ : state) {
        csv_check check = check_csv(text, encoding_of(state), no_report, nullptr);
        whole = whole && check.passed() && take_checked_books(true) && count == table_capacity();
    }
    if (!whole) state.SkipWithError("the import did not take the 999 books");
}
BENCHMARK(ImportCsv999)->Arg(0)->Arg(1)->ArgName("gbk")->Unit(benchmark::kMicrosecond);

// With the crash-safe save of the new table; its wait for the disk is no CPU time.
void ImportCsv999AndSave(benchmark::State& state) {
    current_scratch_folder folder;  // the data file is relative to it
    std::vector<unsigned char> text = full_table_csv(csv_encoding::utf8);
    bool saved = true;
    for (auto _ : state) {
        csv_check check = check_csv(text, csv_encoding::utf8, no_report, nullptr);
        saved = saved && check.passed() && take_checked_books(true) && save_catalogue(count) == file_error::none;
    }
    if (!saved) state.SkipWithError("the import was not saved");
}
BENCHMARK(ImportCsv999AndSave)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
