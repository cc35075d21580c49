// The welcome and farewell animations, event by event.
#include "console/screens.h"
#include "support/event_trace.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The greeting as it must be played: the foreground of each step (over black) and its character.
struct greeting_step {
    int foreground;
    const char* character;
};
constexpr greeting_step greeting[] = {
    {10, "欢"}, {11, "迎"}, {12, "来"}, {13, "到"}, {14, "图"}, {10, "书"},
    {11, "信"}, {10, "息"}, {8, "管"},  {9, "理"},  {11, "系"}, {15, "统"},
};

// Each row pairs options with the trace they must give. The first passes no options, so it also
// fixes the defaults: blank and closing pause both on.
struct welcome_case {
    const char* edition;
    welcome_options options;
    bool blank_after_tabs;
    bool closing_pause;
    // Twelve characters at 200 ms each make 2400; the closing pause adds 200, giving 2600.
    // Dropping the blanks changes no time.
    int total_ms;
};

TEST(Welcome, PlaysSleepColourTextForEachCharacter) {
    const welcome_case cases[] = {
        {"vandrel", {}, true, true, 2600},
        {"without the closing pause", {.closing_pause = false}, true, false, 2400},
        {"without blanks or closing pause", {.blank_after_tabs = false, .closing_pause = false}, false, false, 2400},
    };
    for (const welcome_case& c : cases) {
        SCOPED_TRACE(c.edition);
        test_console::reset("");
        welcome(c.options);

        std::vector<std::string> expected;
        for (std::size_t k = 0; k < std::size(greeting); ++k) {
            // Only the first step moves down and indents; each later one adds a tab, so the
            // greeting stays on one line until the last step ends it.
            std::string text = k == 0 ? "\n\n\n\n\n   \t\t" : "\t";
            if (c.blank_after_tabs) text += " ";
            text += greeting[k].character;
            if (k + 1 == std::size(greeting)) text += "\n";  // the last one is written as a line
            // The wait comes before the colour change here; the farewell sets the colour first and
            // then waits.
            expected.push_back("sleep 200");
            expected.push_back("colour 0 " + std::to_string(greeting[k].foreground));
            expected.push_back("text " + text);
        }
        if (c.closing_pause) expected.push_back("sleep 200");
        EXPECT_EQ(event_trace(), expected);  // no clear: it draws below what the screen shows
        EXPECT_EQ(test_console::slept_ms(), c.total_ms);
        // The last step's foreground is 15 and nothing changes it afterwards, so it stays set.
        EXPECT_EQ(last_colour(), "colour 0 15");
    }
}

TEST(Welcome, VandrelGreetingBytes) {
    test_console::reset("");
    welcome();
    EXPECT_EQ(test_console::output(),
              "\n\n\n\n\n   \t\t 欢\t 迎\t 来\t 到\t 图\t 书\t 信\t 息\t 管\t 理\t 系\t 统\n");
}

TEST(Farewell, PlaysColourSleepTextThenTheCreditLineAndEndsWithStatusZero) {
    test_console::reset("");
    // Stays -1 if quit returns without throwing, so the status check fails then too.
    int status = -1;
    try {
        quit();
    } catch (const test_console::program_ended& ended) {
        status = ended.status;
    }
    EXPECT_EQ(status, 0);

    struct {
        int foreground;
        const char* text;
    } steps[] = {{10, "\t\t\t\t感"}, {11, "\t谢"}, {12, "\t你"}, {13, "\t的"}, {14, "\t使"}, {1, "\t用"}, {12, "\t！"}};
    std::vector<std::string> expected = {"clear", "text \n\n\n"};
    for (const auto& step : steps) {
        expected.push_back("colour 0 " + std::to_string(step.foreground));
        expected.push_back("sleep 200");
        expected.push_back("text " + std::string(step.text));
    }
    // Eight line ends, then the credit line: ten tabs, "-" and a text of our own, no line end after it.
    expected.back() += "\n\n\n\n\n\n\n\n\t\t\t\t\t\t\t\t\t\t-";
    expected.push_back("sleep 2000");
    expected.push_back("exit 0");

    std::vector<std::string> trace = event_trace();
    // Two events, seven steps of three, then two more make 25. Another length must stop the test
    // here, because the index counted from the end, 25 - 3 = 22, has to be the last step's text.
    ASSERT_EQ(trace.size(), expected.size());
    // A reference, so the later assignment edits the trace itself: the free credit text is cut off
    // and the whole trace can be compared exactly.
    std::string& shown_last = trace[trace.size() - 3];
    const std::string& credit_start = expected[trace.size() - 3];
    ASSERT_TRUE(shown_last.starts_with(credit_start)) << shown_last;
    std::string credit_text = shown_last.substr(credit_start.size());
    EXPECT_FALSE(credit_text.empty());
    EXPECT_EQ(credit_text.find_first_of("\n\t"), std::string::npos);
    shown_last = credit_start;
    EXPECT_EQ(trace, expected);

    // Seven waits of 200 ms make 1400, plus 2000 on the credit line.
    EXPECT_EQ(test_console::slept_ms(), 3400);
    EXPECT_EQ(last_colour(), "colour 0 12");
}

}  // namespace
