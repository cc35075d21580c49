// The prototype's entry replaces the catalogue with the books it types: Tab at its prompts completes from
// the books this entry has typed so far, never from an earlier entry's.
#include "support/books.h"
#include "support/in_scratch_folder.h"
#include "support/test_console.h"

#include "console/console.h"
#include "editions/prototype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> offered_at_each_read() {
    std::vector<std::string> offered;
    for (const test_console::event& e : test_console::events())
        if (e.kind == test_console::event::line_read) offered.push_back(e.bytes);
    return offered;
}

class PrototypeEntry : public in_scratch_folder {};

TEST_F(PrototypeEntry, TabOffersTheBooksOfThisEntryOnly) {
    const std::vector<std::string> nothing(7, "");
    test_console::reset("2\n" + typed(alpha) + typed(beta));
    prototype::record();
    out_flush();
    std::vector<std::string> second_book{"Alpha\n", "Ann\n", "", "PressA\n", "2001-05\n", ""};
    std::vector<std::string> want(nothing);
    want.insert(want.end(), second_book.begin(), second_book.end());
    EXPECT_EQ(offered_at_each_read(), want);

    // A new entry starts a new catalogue: its first book is offered nothing of the last one.
    test_console::reset("1\n" + typed(gamma_book));
    prototype::record();
    out_flush();
    EXPECT_EQ(offered_at_each_read(), nothing);
}

}  // namespace
