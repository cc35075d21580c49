// The fixtures of the in-process tests: a folder of their own, the book table and the scripted console,
// with dialogues run over typed input.
#pragma once

#include "support/books.h"
#include "support/in_scratch_folder.h"
#include "support/record_images.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Puts the books into slots 1 to size and sets `count`.
void put_table(const std::vector<book>& books);

// Each test in a scratch folder, with an empty table and nothing typed yet.
class fresh_catalogue : public in_scratch_folder {
protected:
    void SetUp() override;
};

class DialogueSession : public fresh_catalogue {
protected:
    // Types `input` into `operation` and gives back all it wrote, a form feed for each clear.
    std::string run(void (*operation)(), std::string_view input);

    // The data file's bytes, or nothing when there is none.
    std::optional<std::string> data_file() const;
};
