// The screens in the window they are shown in: at a terminal narrower than their 120 columns, or lower
// than the menu, they are laid out for the window so that no row wraps; wider windows, pipes and files
// get the layout byte for byte.
#include "console/console.h"
#include "console/menu.h"
#include "console/screens.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The rows the output fills from its last clear, tabs at every eighth column; GBK bytes one column each,
// as a Chinese character of two bytes takes two columns.
std::vector<std::string> rows_shown(const std::string& output) {
    std::vector<std::string> rows(1);
    for (char c : output.substr(output.rfind('\f') == std::string::npos ? 0 : output.rfind('\f') + 1)) {
        if (c == '\n') {
            rows.emplace_back();
        } else if (c == '\t') {
            rows.back().append(8 - rows.back().size() % 8, ' ');
        } else if (c == '\r') {
            rows.back().clear();
        } else {
            rows.back().push_back(c);
        }
    }
    return rows;
}

std::size_t widest(const std::vector<std::string>& rows) {
    std::size_t most = 0;
    for (const std::string& row : rows) most = std::max(most, row.size());
    return most;
}

// Runs `show` at a terminal of the given size (0, 0: through a pipe) and gives what it wrote.
std::string shown_at(int columns, int rows, void (*show)()) {
    test_console::output_to_terminal(columns > 0);
    test_console::at_a_window(columns, rows);
    test_console::reset("");
    try {
        show();
    } catch (const test_console::program_ended&) {
    }
    out_flush();
    std::string output = test_console::output();
    test_console::output_to_terminal(false);
    test_console::at_a_window(0, 0);
    return output;
}

void the_farewell() { quit(); }
void the_welcome() { welcome(); }

const char* const menu_items[] = {"1.录入图书信息", "2.浏览图书信息", "3.按书名查询", "4.按作者名查询",
                                  "5.按编号排序", "6.图书信息的删除", "7.图书信息的修改", "8.退出系统"};

TEST(WindowLayout, TheMenuStandsWholeInSmallWindows) {
    struct {
        int columns, rows;
    } windows[] = {{80, 24}, {100, 30}, {60, 20}, {80, 16}};
    for (const auto& w : windows) {
        SCOPED_TRACE(std::to_string(w.columns) + "x" + std::to_string(w.rows));
        std::vector<std::string> rows = rows_shown(shown_at(w.columns, w.rows, menu));
        EXPECT_LT(widest(rows), static_cast<std::size_t>(w.columns)) << "a row wraps";
        EXPECT_LT(rows.size(), static_cast<std::size_t>(w.rows) + 1) << "the menu scrolls its top away";
        const std::string rule(static_cast<std::size_t>(w.columns - 1), '*');
        EXPECT_EQ(rows.front(), rule);
        EXPECT_EQ(rows[rows.size() - 2], rule);
        std::string all;
        for (const std::string& row : rows) all += row + "\n";
        for (const char* item : menu_items) EXPECT_NE(all.find(item), std::string::npos) << item;
        EXPECT_NE(all.find("系"), std::string::npos);
    }
}

TEST(WindowLayout, TheMenuKeepsItsBlankRowsWhereTheyFit) {
    std::vector<std::string> rows = rows_shown(shown_at(80, 24, menu));
    EXPECT_EQ(rows.size(), 23u);  // every row of the menu, blank ones included, and the cursor's under them
    rows = rows_shown(shown_at(80, 16, menu));
    EXPECT_EQ(std::count(rows.begin(), rows.end() - 1, std::string()), 0) << "blank rows in a low window";
}

TEST(WindowLayout, WideWindowsAndPipesGetTheLayoutByteForByte) {
    for (void (*screen)() : {menu, the_welcome, the_farewell}) {
        std::string piped = shown_at(0, 0, screen);
        EXPECT_NE(piped.find('\t'), std::string::npos);
        EXPECT_EQ(shown_at(120, 40, screen), screen == the_farewell ? piped + "\n" : piped);
        EXPECT_EQ(shown_at(200, 50, screen), screen == the_farewell ? piped + "\n" : piped);
    }
}

TEST(WindowLayout, WelcomeAndFarewellFitEightyColumns) {
    for (void (*screen)() : {the_welcome, the_farewell}) {
        std::string output = shown_at(80, 24, screen);
        EXPECT_LT(widest(rows_shown(output)), 80u);
        EXPECT_EQ(output.find('\t'), std::string::npos);
    }
    // The characters stay in their order, parted by blanks.
    std::string welcome_row = rows_shown(shown_at(80, 24, the_welcome))[5];
    EXPECT_NE(welcome_row.find("欢"), std::string::npos);
    EXPECT_LT(welcome_row.find("欢"), welcome_row.find("统"));
    EXPECT_EQ(welcome_row.find("欢迎"), std::string::npos);
}

TEST(WindowLayout, TheFarewellEndsItsLineOnlyAtATerminal) {
    EXPECT_EQ(shown_at(80, 24, the_farewell).back(), '\n');
    EXPECT_NE(shown_at(0, 0, the_farewell).back(), '\n');
}

}  // namespace
