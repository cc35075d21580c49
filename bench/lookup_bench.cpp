// Finding books by a part or by initials over a full catalogue: a Tab at a title prompt that no title
// begins with, vandrel-csv find's matching, and the check of an import of 999 books against 999 there.
#include "bench_support.h"
#include "console/terminal/completion.h"
#include "operations/book_lookup.h"
#include "operations/import_doubles.h"
#include "store/book_table.h"
#include "store/csv_file.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::string_view title_of(const void*, int k) { return field_text(info[k + 1].book_name); }

completion_matches matches;  // large: out of the stack

// "sm" types the initials of 书名 that every title begins with; "sm99" those of the titles 书名99*.
void CompletionByInitials999(benchmark::State& state) {
    fill_full_table();
    completion_source titles{title_of, nullptr, count};
    std::string_view typed = state.range(0) == 0 ? "sm" : "sm99";
    for (auto _ : state) {
        find_completions(titles, typed, text_field_size - 1, matches);
        benchmark::DoNotOptimize(complete_typed(matches, typed).added.data());
    }
    if (!matches.by_part || matches.count == 0) state.SkipWithError("no title matched by its initials");
    state.counters["matches"] = matches.count;
}
BENCHMARK(CompletionByInitials999)->Arg(0)->Arg(1)->ArgName("narrow")->Unit(benchmark::kMicrosecond);

void FindMatching999(benchmark::State& state) {
    fill_full_table();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int slot = 1; slot <= count; ++slot) found += book_matches(info[slot], "cbs") ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    if (found != count) state.SkipWithError("the publisher's initials did not find every book");
}
BENCHMARK(FindMatching999)->Unit(benchmark::kMicrosecond);

void no_report(const csv_problem&, void*) {}

// Every row of the file already there: each compared with every live book.
void DoublesOf999Against999(benchmark::State& state) {
    fill_full_table();
    csv_text text = export_csv(csv_encoding::utf8, false);
    std::vector<unsigned char> csv(text.bytes.begin(), text.bytes.end());
    if (!check_csv(csv, csv_encoding::utf8, no_report, nullptr).passed()) state.SkipWithError("the export did not check");
    bool refused = true;
    for (auto _ : state) refused = refused && !doubles_allowed("all.csv");
    if (!refused) state.SkipWithError("an export imported again was not refused");
}
BENCHMARK(DoublesOf999Against999)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
