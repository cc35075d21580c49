/*
 * Checks that console output is gathered and written in one go just before anything that depends
 * on it being visible: a sleep, a key or line read, a clear, a cursor move, an error line or the
 * exit. Each test starts with `reset`, which gives the keys to be typed, then calls the console
 * functions and looks at the events or bytes the test console recorded. Where no such action
 * follows the last text, the test has to call `out_flush` before looking. Number formatting and
 * colour codes are checked the same way.
 */
#include "console/console.h"
#include "console/menu.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using test_console::event;

// Leaves out the bytes, so a test can compare the order of events alone.
std::vector<event::kind_t> kinds() {
    std::vector<event::kind_t> all;
    for (const event& e : test_console::events()) all.push_back(e.kind);
    return all;
}

TEST(ConsoleOutput, TextIsWrittenOnceBeforeEachSleepKeyAndCommand) {
    test_console::reset("k");
    out_text("a");
    out_puts("b");
    out_putchar('c');
    sleep_ms(200);
    out_printf("%d-%s", 7, "x");
    clear_screen();
    out_text("y");
    get_key();
    out_text("z");
    goto_xy(5, 3);
    // Three calls before the sleep make a single text event; each later text is written by the
    // action that follows it.
    EXPECT_EQ(kinds(), (std::vector<event::kind_t>{event::text, event::sleep, event::text, event::clear, event::text,
                                                   event::key_read, event::text, event::cursor}));
    // out_puts adds the line end after "b", and the clear appears in the recorded output as \f.
    EXPECT_EQ(test_console::output(), "ab\nc7-x\fyz");
}

TEST(ConsoleOutput, TextIsWrittenBeforeALineReadWaits) {
    test_console::reset("word\n");
    out_text("prompt:");
    char token[22];
    read_token(token);
    // Stops the test before the two events are indexed.
    ASSERT_GE(test_console::events().size(), 2u);
    EXPECT_EQ(test_console::events()[0].kind, event::text);
    EXPECT_EQ(test_console::events()[1].kind, event::line_read);
}

TEST(ConsoleOutput, MenuIsOneWrite) {
    test_console::reset("");
    menu();
    out_flush();
    EXPECT_EQ(kinds(), (std::vector<event::kind_t>{event::clear, event::text}));
}

// The sign counts towards the width, as in printf: with four digits -7 gives "-007", while -1000
// is already longer and stays as it is. INT_MIN is included because its positive value does not
// fit an int.
TEST(ConsoleOutput, IntegersAsPrintfShowsThem) {
    for (int digits : {1, 4}) {
        for (int value : {0, 7, -7, 42, -42, 999, 1000, -999, -1000, 12345, -12345, INT_MAX, INT_MIN}) {
            test_console::reset("");
            out_integer(value, digits);
            out_flush();
            char expected[32];
            std::snprintf(expected, sizeof expected, "%0*d", digits, value);
            EXPECT_EQ(test_console::output(), expected) << digits << ' ' << value;
        }
    }
}

// One hexadecimal digit, in either case, is a foreground on background 0; with two the first is
// the background, so "4E" gives 4 and 14.
TEST(ConsoleOutput, ColourCodesAreBackgroundThenForeground) {
    struct {
        const char* code;
        int background, foreground;
    } cases[] = {{"A", 0, 10}, {"F", 0, 15}, {"08", 0, 8}, {"09", 0, 9}, {"01", 0, 1}, {"c", 0, 12}, {"4E", 4, 14}};
    for (const auto& c : cases) {
        test_console::reset("");
        set_color(c.code);
        ASSERT_EQ(test_console::events().size(), 1u) << c.code;
        EXPECT_EQ(test_console::events()[0].kind, event::colour);
        EXPECT_EQ(test_console::events()[0].a, c.background) << c.code;
        EXPECT_EQ(test_console::events()[0].b, c.foreground) << c.code;
    }
}

// Besides codes that are empty, too long or not hexadecimal, equal colours are refused: "AA", and
// also "0", which would be 0 on background 0.
TEST(ConsoleOutput, BadColourCodesChangeNothing) {
    for (const char* code : {"", "G", "AA", "123", "0"}) {
        test_console::reset("");
        set_color(code);
        EXPECT_TRUE(test_console::events().empty()) << code;
    }
}

TEST(ConsoleOutput, WaitForKeyShowsThePromptAndTakesOneKey) {
    test_console::reset("xy");
    wait_for_key();
    EXPECT_EQ(test_console::output(), "请按任意键继续. . .\n");
    // The 'y' must still be waiting, which shows that only 'x' was taken.
    EXPECT_EQ(get_key(), 'y');
}

// Each line is ten GBK bytes, 30,000 in all; only the joined bytes are compared, so they may
// arrive in several writes.
TEST(ConsoleOutput, LongOutputArrivesWhole) {
    test_console::reset("");
    std::string expected;
    for (int k = 0; k < 3000; ++k) {
        out_printf("书名:%s\n", "图书");
        expected += "书名:图书\n";
    }
    out_flush();
    EXPECT_EQ(test_console::output(), expected);
}

TEST(ConsoleOutput, ExitWritesWhatIsPendingFirst) {
    test_console::reset("");
    out_text("bye");
    // The test console ends the program by throwing, which lets the test go on and check the order
    // of events.
    try {
        console_exit(0);
    } catch (const test_console::program_ended& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    EXPECT_EQ(kinds(), (std::vector<event::kind_t>{event::text, event::exit}));
}

// Where both streams reach the same place (2>&1, a terminal), an error line follows what was written before.
TEST(ConsoleOutput, AnErrorLineComesAfterEverythingWrittenBeforeIt) {
    test_console::reset("");
    out_text("已把");
    // No flush is called here: the error line itself has to push out the pending text, and it adds
    // its own line end.
    err_printf("错误%d", 1);
    EXPECT_EQ(test_console::output(), "已把");  // on its way out before the error line
    EXPECT_EQ(test_console::error_output(), "错误1\n");
}

}  // namespace
