// A listing at a terminal stops at each window-full with one prompt line: Space the next window-full,
// Enter the next line, q the rest without stopping. Nothing is left out or shown twice, and through a
// pipe nothing stops.
#include "support/dialogue_session.h"

#include "console/console.h"
#include "operations/operations.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string page_prompt = "-- 空格键：下一屏  回车键：下一行  q：直到末尾 --";
// One blank per byte covers the prompt exactly, because a Chinese character in GBK is two bytes
// and two columns wide.
const std::string prompt_wiped = "\r" + std::string(page_prompt.size(), ' ') + "\r";

std::vector<book> books(int how_many) {
    std::vector<book> all;
    for (int k = 1; k <= how_many; ++k) all.push_back(with_title(alpha, "Book" + std::to_string(k)));
    return all;
}

class ListingPages : public DialogueSession {
protected:
    // The listing at a terminal of `rows` rows, with `keys` typed; what it wrote.
    std::string listed_at(int rows, const std::string& keys) {
        // These settings outlast the run and must be turned back after it, or the next run meant
        // as piped would stop at prompts too.
        test_console::output_to_terminal(true);
        test_console::at_a_window(80, rows);
        std::string shown = run(list_books, keys);
        test_console::output_to_terminal(false);
        test_console::at_a_window(0, 0);
        return shown;
    }

    // The rows written before each stop, and the output without the prompts.
    static std::vector<int> rows_between_stops(std::string shown, std::string& without_prompts) {
        // Works on its own copy of the output and cuts out each prompt with the bells and the wipe
        // behind it. What followed then begins at `at`, so the next count starts there. Rows after
        // the last stop are not counted, and a listing without stops gives an empty list.
        std::vector<int> rows;
        std::size_t from = 0;
        for (std::size_t at = shown.find(page_prompt); at != std::string::npos; at = shown.find(page_prompt, from)) {
            std::string page = shown.substr(from, at - from);
            rows.push_back(static_cast<int>(std::count(page.begin(), page.end(), '\n')));
            std::size_t end = at + page_prompt.size();
            while (shown.compare(end, 1, "\a") == 0) ++end;  // a key the pager refused
            EXPECT_EQ(shown.compare(end, prompt_wiped.size(), prompt_wiped), 0) << "the prompt stays";
            shown.erase(at, end + prompt_wiped.size() - at);
            from = at;
        }
        without_prompts = shown;
        return rows;
    }
};

TEST_F(ListingPages, KeysPageThroughEveryBookOnce) {
    struct {
        const char* name;
        int books;
        int rows;
        // \xe0P and \xe0Q are the two-code down and page down keys; they act like Enter and Space.
        std::string keys;
        // A page is one row less than the window, which leaves a line for the prompt: 24 rows give
        // 23. Thirty books make 30 * 7 + 1 = 211 rows, so nine pages take 207 and the last four
        // follow without a stop.
        std::vector<int> stops;  // the rows written before each stop
    } cases[] = {
        {"space, a window-full at a time", 30, 24, std::string(9, ' ') + "k", {23, 23, 23, 23, 23, 23, 23, 23, 23}},
        {"enter, a line at a time", 30, 24, "\r\r q", {23, 1, 1, 23}},
        {"down and page down, as the console gives them", 30, 24, "\xe0P\xe0Qq", {23, 1, 23}},
        {"q, straight to the end", 30, 24, "qk", {23}},
        {"other keys refused, the place kept", 30, 24, "xz q", {23, 23}},
        {"end of input, the rest at once", 30, 24, "", {23}},
        {"a listing that fits never stops", 3, 24, "k", {}},
        {"a low window", 30, 8, "  q", {7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_table(books(c.books));
        std::string piped = run(list_books, "k");
        std::string without_prompts;
        std::vector<int> stops = rows_between_stops(listed_at(c.rows, c.keys), without_prompts);
        EXPECT_EQ(stops, c.stops);
        // With no keys the input ends at the first stop. That output is not compared with the
        // piped run, which did get a key, but its titles are still checked below.
        if (!c.keys.empty()) {
            EXPECT_EQ(without_prompts, piped);
        }
        for (int k = 1; k <= c.books; ++k) {
            // The line end keeps Book1 from matching inside Book10, which would break the check
            // that each title stands there once.
            std::string title = "书名:Book" + std::to_string(k) + "\n";
            EXPECT_NE(without_prompts.find(title), std::string::npos) << title;
            EXPECT_EQ(without_prompts.find(title), without_prompts.rfind(title)) << title;
        }
    }
}

TEST_F(ListingPages, ThroughAPipeNothingStops) {
    put_table(books(999));
    std::string shown = run(list_books, "k");
    EXPECT_EQ(shown.find(page_prompt), std::string::npos);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 999 * 7 + 1);
}

TEST_F(ListingPages, NineHundredAndNinetyNineBooksAtAWindowFullEach) {
    put_table(books(999));
    std::string without_prompts;
    std::vector<int> stops = rows_between_stops(listed_at(40, std::string(200, ' ') + "k"), without_prompts);
    // In 40 rows a page is 39, so (6993 - 1) / 39 = 179 stops, and the 200 spaces do not run out
    // first. The minus one avoids counting a stop after a last page that is exactly full.
    EXPECT_EQ(stops.size(), static_cast<std::size_t>((999 * 7 - 1) / 39));
    EXPECT_EQ(std::count(without_prompts.begin(), without_prompts.end(), '\n'), 999 * 7 + 1);
}

}  // namespace
