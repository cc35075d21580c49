// The terminal's conversion of a whole listing of 999 books, GBK to UTF-8 as a UTF-8 terminal or pipe gets
// it, and the way back as a typed or imported text comes in.
#include "text/charset.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The listing's lines as the programs write them, in GBK (the literals are): the labels, the fields and the
// blank line.
std::string listing_in_gbk() {
    std::string gbk;
    for (int k = 1; k <= 999; ++k)
        gbk += "书名:书名" + std::to_string(k) + "\n作者:作者" + std::to_string(k % 37) + "\n分类号:" +
                std::to_string((k * 7919) % 1000) + "\n出版单位:人民文学出版社\n出版时间:2020-0" +
                std::to_string(k % 9 + 1) + "\n价格:" + std::to_string(12 + k % 50) + ".500000\n\n";
    return gbk;
}

void Utf8FromGbkListing(benchmark::State& state) {
    std::string gbk = listing_in_gbk();
    std::vector<char> out(gbk.size() * 2);
    text_conversion converted;
    for (auto _ : state) {
        converted = utf8_from_gbk(gbk, out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    if (converted.fault != charset_fault::none) state.SkipWithError("the listing did not convert");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * gbk.size()));
}
BENCHMARK(Utf8FromGbkListing)->Unit(benchmark::kMicrosecond);

void GbkFromUtf8Listing(benchmark::State& state) {
    std::string gbk = listing_in_gbk();
    std::vector<char> utf8(gbk.size() * 2);
    utf8.resize(utf8_from_gbk(gbk, utf8, nullptr).size);
    std::vector<char> out(utf8.size());
    text_conversion converted;
    for (auto _ : state) {
        converted = gbk_from_utf8(std::string_view(utf8.data(), utf8.size()), out);
        benchmark::DoNotOptimize(out.data());
    }
    if (converted.fault != charset_fault::none || converted.size != gbk.size())
        state.SkipWithError("the listing did not convert back");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(GbkFromUtf8Listing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
