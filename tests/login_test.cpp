// The password gate, as key scripts typed into the scripted console.
#include "console/console.h"
#include "console/menu.h"
#include "console/screens.h"
#include "login/login.h"
#include "login/password_setting.h"
#include "support/event_trace.h"
#include "support/in_scratch_folder.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string login_screen = "\f     请登录\n     请输入六位数密码：";
const std::string success = "\n     登录成功\n     请稍后.........\f";
const std::string failure = "\n     密码错误，请重新输入:\n";

// Every case runs in a folder of its own, where the setting file is what the case makes of it.
class LoginTest : public in_scratch_folder {
protected:
    // Loads the setting as the program's start does, then runs Login on the typed keys; the exit status
    // when it ended the program, -1 when it returned.
    static int login(const std::string& keys) {
        test_console::reset(keys);
        try {
            load_password_setting_or_exit();
            Login();
        } catch (const test_console::program_ended& ended) {
            return ended.status;
        }
        return -1;
    }
};

struct attempt {
    int stars;
    bool right;
};

// The screen bytes and the cursor moves that a run of attempts must give.
std::string screen_of(const std::vector<attempt>& attempts) {
    std::string screen = login_screen;
    for (const attempt& a : attempts) screen += std::string(static_cast<std::size_t>(a.stars), '*') + (a.right ? success : failure);
    return screen;
}

std::vector<std::string> cursor_moves() {
    std::vector<std::string> moves;
    for (const std::string& line : event_trace())
        if (line.starts_with("cursor ")) moves.push_back(line);
    return moves;
}

TEST_F(LoginTest, RightPasswordEventByEvent) {
    EXPECT_EQ(login("123456"), -1);
    std::vector<std::string> expected = {"clear", "text      请登录\n     请输入六位数密码："};
    for (int k = 0; k < 6; ++k) {
        expected.push_back("key");
        expected.push_back("text *");  // each star is on the screen before the next key is read
    }
    // The keys are wiped once the password has been checked, before anything more happens.
    expected.insert(expected.end() - 1, "keys forgotten");
    expected.back() += success.substr(0, success.size() - 1);
    expected.push_back("sleep 1000");
    expected.push_back("clear");
    EXPECT_EQ(event_trace(), expected);
    EXPECT_EQ(test_console::slept_ms(), 1000);
}

TEST_F(LoginTest, KeyScripts) {
    struct {
        const char* name;
        std::string keys;
        std::vector<attempt> attempts;
        std::vector<std::string> cursor;
        std::string unread;  // what the menu reads next
    } cases[] = {
        {"right at once", "123456", {{6, true}}, {}, ""},
        {"wrong then right", "111111123456", {{6, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"Enter first is an empty attempt", "\r123456", {{0, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"Enter after six wrong keys fails once more", "111111\r123456",
         {{6, false}, {0, false}, {6, true}}, {"cursor 5 3", "cursor 5 5"}, ""},
        {"Enter after six right keys is left for the menu", "123456\r", {{6, true}}, {}, "\r"},
        {"a seventh key is left for the menu", "1234567", {{6, true}}, {}, "7"},
        {"five keys and Enter", "12345\r123456", {{5, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"an arrow key is two keys", "\xe0H1234123456", {{6, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"an arrow key ends an attempt of five", "1234\xe0H123456", {{6, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"a function key is two keys", std::string("\0;1234", 6) + "123456", {{6, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"Backspace is stored, not editing", "12345\b123456", {{6, false}, {6, true}}, {"cursor 5 3"}, ""},
        {"rows grow by two", "\r\r\r123456", {{0, false}, {0, false}, {0, false}, {6, true}},
         {"cursor 5 3", "cursor 5 5", "cursor 5 7"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ends_right = c.attempts.back().right;
        EXPECT_EQ(login(c.keys), ends_right ? -1 : 1);  // a script that runs out in a failed attempt ends the program
        EXPECT_EQ(test_console::output(), screen_of(c.attempts));
        EXPECT_EQ(cursor_moves(), c.cursor);
        EXPECT_EQ(test_console::unread_input(), c.unread);
    }
}

// Keys from a terminal: Backspace takes back a key and its star, and the Enter typed out of habit after
// the sixth key of a wrong password is no second, empty attempt.
TEST_F(LoginTest, KeysAtATerminal) {
    const std::string star_taken_back = "\b \b";
    struct {
        const char* name;
        std::string keys;
        std::string typed;  // what the attempts show, the login screen before them
        int status;
    } cases[] = {
        {"Backspace mends a key", "12343\b56", "*****" + star_taken_back + "**" + success, -1},
        {"Backspace at nothing rings", "\b123456", "\a******" + success, -1},
        {"Backspace twice", "1299\b\b3456", "****" + star_taken_back + star_taken_back + "****" + success, -1},
        {"Enter after six wrong keys is passed over", "111111\r123456", "******" + failure + "******" + success, -1},
        {"Enter twice after six keys: one empty attempt", "111111\r\r123456",
         "******" + failure + failure + "******" + success, -1},
        {"Enter first is still an empty attempt", "\r123456", failure + "******" + success, -1},
        {"an attempt ended by Enter lets the next Enter count", "12\r\r123456",
         "**" + failure + failure + "******" + success, -1},
    };
    test_console::output_to_terminal(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(login(c.keys), c.status);
        EXPECT_EQ(test_console::output(), login_screen + c.typed);
    }
    test_console::output_to_terminal(false);
}

TEST_F(LoginTest, TheRestOfAChineseLastKeyIsWipedWithTheAttempt) {
    // In a UTF-8 terminal a Chinese character is one key press of two GBK codes: the sixth key takes the
    // first, and the second must not outlive the attempt, let alone begin the next one.
    test_console::speak_utf8(true);
    int status = login(std::string(reinterpret_cast<const char*>(u8"12345中")) + "123456");
    test_console::speak_utf8(false);
    EXPECT_EQ(status, -1);
    std::vector<std::string> trace = event_trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "keys forgotten"), 2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "key"), 12);
    EXPECT_EQ(test_console::unread_input(), "");
}

TEST_F(LoginTest, EndOfInputEndsTheProgramWithStatusOne) {
    for (const std::string keys : {"", "123", "111111", "111111\r"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(login(keys), 1);
        EXPECT_EQ(event_trace().back(), "exit 1");
        EXPECT_EQ(test_console::output().find("登录成功"), std::string::npos);
    }
}

TEST_F(LoginTest, TheSettingFileDecidesThePassword) {
    ASSERT_EQ(save_password_setting("abcdef"), file_error::none);
    EXPECT_EQ(login("123456abcdef"), -1);
    EXPECT_EQ(test_console::output(), screen_of({{6, false}, {6, true}}));
}

TEST_F(LoginTest, AnUnusableSettingFileStopsBeforeTheScreen) {
    struct {
        const char* name;
        void (*make)();
        std::string line;
    } cases[] = {
        {"corrupt", [] { write_file_bytes(password_file_name, "not a hash\n"); },
         "密码设置文件 vandrel.passwd 已损坏，请用 vandrel-passwd 重新设置密码。\n"},
        {"empty", [] { write_file_bytes(password_file_name, ""); },
         "密码设置文件 vandrel.passwd 已损坏，请用 vandrel-passwd 重新设置密码。\n"},
        {"a link to itself", [] { std::filesystem::create_symlink(password_file_name, password_file_name); },
         "密码设置文件 vandrel.passwd 不是普通文件，程序结束。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(password_file_name);
        c.make();
        EXPECT_EQ(login("123456"), 1);
        EXPECT_EQ(test_console::error_output(), c.line);
        EXPECT_EQ(test_console::output(), "");
        EXPECT_EQ(test_console::unread_input(), "123456");  // not one key was read
    }
}

TEST_F(LoginTest, TheMenuComesUpInTheWelcomesLastColours) {
    test_console::reset("123456");
    ASSERT_EQ(load_password_setting(), setting_state::ready);
    welcome();
    Login();
    menu();
    out_flush();
    EXPECT_EQ(last_colour(), "colour 0 15");
    EXPECT_EQ(test_console::slept_ms(), 2600 + 1000);
}

}  // namespace
