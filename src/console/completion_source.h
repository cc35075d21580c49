// Where a text typed at a terminal is completed from when Tab is pressed: the texts a field already holds
// in the catalogue. The console knows no table, so the dialogue that reads the field hands it this.
#pragma once

#include <string_view>

// The candidates 0 to count - 1: `text(context, k)` is the k-th as GBK bytes, or empty where there is none
// (a deleted book). They may repeat and come in any order; the completion sorts them and takes each once.
struct completion_source {
    std::string_view (*text)(const void* context, int k) = nullptr;
    const void* context = nullptr;
    int count = 0;

    bool empty() const { return text == nullptr || count <= 0; }
};

// The most candidates a source may offer: a full catalogue's books.
inline constexpr int most_completion_candidates = 1024;
