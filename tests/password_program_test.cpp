// vandrel-passwd and vandrel run as a user runs them: setting a password, then logging in with it.
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string vandrel = VANDREL_PROGRAM;
const std::string passwd = VANDREL_PASSWD_PROGRAM;
const std::string setting_file = "vandrel.passwd";
const std::string menu_item = "8.退出系统";

// Sets the password through the companion program; its status.
int set_password(const scratch_folder& folder, const std::string& password) {
    return run_program(passwd, password + "\r" + password + "\r", folder.path()).status;
}

// Logs in with the keys typed; true when the menu was reached (vandrel then ends at the end of input).
bool opens_with(const scratch_folder& folder, const std::string& keys) {
    program_run run = run_program(vandrel, keys, folder.path());
    bool menu = run.output.find(menu_item) != std::string::npos;
    EXPECT_EQ(run.status, menu ? 0 : 1) << keys;
    return menu;
}

TEST(PasswordProgram, ANewPasswordOpensAndTheOldOnesNoLonger) {
    scratch_folder folder;
    EXPECT_TRUE(opens_with(folder, "123456"));  // the default of a fresh folder

    program_run run = run_program(passwd, "654321\r654321\r", folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "请输入新的六位密码：******\n请再输入一次新密码：******\n密码已修改。\n");
    std::string line = read_file_bytes(folder.file(setting_file));
    EXPECT_TRUE(line.starts_with("$y$")) << line;
    EXPECT_EQ(line.find("654321"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(stat(folder.file(setting_file).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    EXPECT_TRUE(opens_with(folder, "654321"));
    EXPECT_FALSE(opens_with(folder, "123456"));

    ASSERT_EQ(set_password(folder, "abc123"), 0);
    EXPECT_TRUE(opens_with(folder, "abc123"));
    EXPECT_FALSE(opens_with(folder, "654321"));
    EXPECT_FALSE(opens_with(folder, "123456"));
}

TEST(PasswordProgram, AChineseLastKeyLeavesNothingForTheNextAttempt) {
    // In a UTF-8 terminal the sixth key press gives two GBK codes; the one the attempt did not take is
    // wiped with the attempt, so the next attempt begins with its own first key.
    scratch_folder folder;
    program_run run = run_program(vandrel, std::string(reinterpret_cast<const char*>(u8"12345中")) + "123456",
                                  folder.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    std::string stars = "******";
    std::size_t wrong = run.output.find(stars + reinterpret_cast<const char*>(u8"\n     密码错误"));
    ASSERT_NE(wrong, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(stars + reinterpret_cast<const char*>(u8"\n     登录成功"), wrong), std::string::npos)
        << run.output;
}

const std::string first_prompt = "请输入新的六位密码：";
const std::string second_prompt = "请再输入一次新密码：";
const std::string rub_out = "\b \b";  // a star taken back
const std::string too_long = "密码必须是六位，请重新输入。\n";
const std::string bad_key = "密码只能由字母、数字和符号组成，请重新输入。\n";

TEST(PasswordProgram, SixPrintableCharactersWithBackspaceAndThreeTries) {
    struct {
        const char* name;
        std::string keys;
        std::string password;  // what then opens vandrel
        std::string output;
    } cases[] = {
        {"Backspace takes the last one back", "654320\x7f" "1\r" "654320\b1\r", "654321",
         first_prompt + "******" + rub_out + "*\n" + second_prompt + "******" + rub_out + "*\n"},
        // Through a pipe nobody hears the bell: a key the keyboard would refuse refuses the whole line,
        // the next line is the next try.
        {"a seventh key refuses the line", "abc123X\r" "abc123\r" "abc123\r", "abc123",
         first_prompt + "******\a\n" + too_long + first_prompt + "******\n" + second_prompt + "******\n"},
        {"a seventh key refuses the second line too", "abc123\r" "abc123X\r" "abc123\r" "abc123\r", "abc123",
         first_prompt + "******\n" + second_prompt + "******\a\n" + too_long + first_prompt + "******\n" +
             second_prompt + "******\n"},
        {"other keys refuse the line, a blank is a character", "\x1b" "1\t2\x04" "3\x01" "4 5~\r" "1234 5\r" "1234 5\r",
         "1234 5", first_prompt + "\a*\a*\a*\a***\a\n" + bad_key + first_prompt + "******\n" + second_prompt + "******\n"},
        {"an arrow key refuses the line", std::string("\xe0" "H" "a1b2c3\r" "a1b2c3\r" "a1b2c3\r"), "a1b2c3",
         first_prompt + "\a******\n" + bad_key + first_prompt + "******\n" + second_prompt + "******\n"},
        {"a Chinese character refuses the line, its ASCII trail byte with it",
         std::string("\x81" "@" "a1b2c3\r" "a1b2c3\r" "a1b2c3\r"), "a1b2c3",
         first_prompt + "\a******\n" + bad_key + first_prompt + "******\n" + second_prompt + "******\n"},
        {"a lead byte before Enter leaves the Enter", std::string("a1b2c3\xb0\r" "a1b2c3\r" "a1b2c3\r"), "a1b2c3",
         first_prompt + "******\a\n" + bad_key + first_prompt + "******\n" + second_prompt + "******\n"},
        {"a mismatch, then the same twice", "111111\r222222\r" "333333\r333333\r", "333333",
         first_prompt + "******\n" + second_prompt + "******\n两次输入的密码不一致，请重新输入。\n" + first_prompt +
             "******\n" + second_prompt + "******\n"},
        {"too short, then right", "12345\r" "\r" "654321\n654321\n", "654321",
         first_prompt + "*****\n密码必须是六位，请重新输入。\n" + first_prompt + "\n密码必须是六位，请重新输入。\n" +
             first_prompt + "******\n" + second_prompt + "******\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_folder folder;
        program_run run = run_program(passwd, c.keys, folder.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.output + "密码已修改。\n");
        EXPECT_TRUE(opens_with(folder, c.password));
    }
}

TEST(PasswordProgram, RefusesAndWritesNothing) {
    struct {
        const char* name;
        std::string keys;
        std::string last_lines;
    } cases[] = {
        {"three short tries", "12345\r\r1\r", first_prompt + "*\n密码必须是六位，密码未修改。\n"},
        {"three mismatches", "654321\r654322\r" "654321\r654322\r" "654321\r65432\r",
         first_prompt + "******\n" + second_prompt + "*****\n两次输入的密码不一致，密码未修改。\n"},
        {"input ends after a short try", "12345\r", "请重新输入。\n" + first_prompt + "\n输入已结束，密码未修改。\n"},
        {"three lines of eight keys", "abcdefgh\r" "abcdefgh\r" "abcdefgh\r",
         first_prompt + "******\a\a\n密码必须是六位，密码未修改。\n"},
        {"a broken character in each line", "\xE4" "abcdef\r" "\xE4" "abcdef\r" "\xE4" "abcdef\r",
         first_prompt + "\a*****\n密码只能由字母、数字和符号组成，密码未修改。\n"},
        {"input ends in the first", "654", first_prompt + "***\n输入已结束，密码未修改。\n"},
        {"input ends in the second", "654321\r654321", second_prompt + "******\n输入已结束，密码未修改。\n"},
        {"input ends after Backspace", "654321\x7f", "*****" + rub_out + "\n输入已结束，密码未修改。\n"},
    };
    for (bool had_setting : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (had_setting ? ", over a setting" : ", no setting yet"));
            scratch_folder folder;
            if (had_setting) {
                ASSERT_EQ(set_password(folder, "abcdef"), 0);
            }
            std::string before = had_setting ? read_file_bytes(folder.file(setting_file)) : "";
            program_run run = run_program(passwd, c.keys, folder.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.output.ends_with(c.last_lines)) << run.output;
            EXPECT_EQ(file_exists(folder.file(setting_file)), had_setting);
            if (had_setting) {
                EXPECT_EQ(read_file_bytes(folder.file(setting_file)), before);
            }
            for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
                std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == setting_file || name == setting_file + ".lock") << name << " stayed behind";
            }
        }
    }
}

// In a UTF-8 locale a byte that begins a character no byte continues is no key to take: never a '?'.
TEST(PasswordProgram, ABrokenUtf8CharacterIsRefusedNotStoredAsAQuestionMark) {
    scratch_folder folder;
    const std::string line = "\xE4" "abcdef\r";
    program_run run = run_program(passwd, line + line + line, folder.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\a******\n"), std::string::npos) << run.output;
    EXPECT_FALSE(file_exists(folder.file(setting_file)));
    // A character GBK has no form for is refused the same way.
    program_run emoji = run_program(passwd, "\xF0\x9F\x98\x80" "abcde\r" "abcde\r" "abcde\r", folder.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(emoji.status, 1);
    EXPECT_NE(emoji.output.find("\a*****\n"), std::string::npos) << emoji.output;
    EXPECT_FALSE(file_exists(folder.file(setting_file)));
}

// The refusal vandrel gives before its welcome, from the stream such lines go to.
const std::string& refusal_stream(const program_run& run) { return run.errors; }

// As the unprivileged user when the tests run as root (as in CI), so that file permissions count.
program_run passwd_as_user(const scratch_folder& folder, std::string_view keys) {
    if (geteuid() != 0) return run_program(passwd, keys, folder.path());
    return run_program("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", passwd}, keys,
                       folder.path());
}

// A setting that cannot be written there is told at once: no password is asked for in vain.
TEST(PasswordProgram, AFolderOrSettingItCannotWriteIsToldBeforeAnyQuestion) {
    const std::string refusal = "无法写入密码设置文件，密码未修改。\n";
    struct {
        const char* name;
        void (*make)(const scratch_folder&);
    } cases[] = {
        {"a folder it cannot write", [](const scratch_folder& f) {
             std::filesystem::permissions(f.path(), std::filesystem::perms(0555));
         }},
        {"a setting it cannot write", [](const scratch_folder& f) {
             ASSERT_EQ(set_password(f, "abcdef"), 0);
             ASSERT_EQ(chmod(f.file(setting_file).c_str(), 0400), 0);
             if (geteuid() == 0) {  // the unprivileged user's own folder and setting
                 ASSERT_EQ(chown(f.path().c_str(), 65534, 65534), 0);
                 ASSERT_EQ(chown(f.file(setting_file).c_str(), 65534, 65534), 0);
                 ASSERT_EQ(chown(f.file(setting_file + ".lock").c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_folder folder;
        c.make(folder);
        std::string before = file_exists(folder.file(setting_file)) ? read_file_bytes(folder.file(setting_file)) : "";
        program_run run = passwd_as_user(folder, "654321\r654321\r");
        std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, refusal);  // before any question: nothing on standard output
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(file_exists(folder.file(setting_file)) ? read_file_bytes(folder.file(setting_file)) : "", before);
    }
}

TEST(PasswordProgram, ACorruptSettingStopsVandrelWithStatusOne) {
    // "123456" at the method's lowest cost; the same length with one character of its hash part changed is
    // no hash, even where the salt is sound and the hashing gives a text as long (as crypt gives for a '#'
    // or a '~' there).
    const std::string hash = "$y$j75$/lmo9Sl2.8O.M8icjFthe1$inKGe9Q/Lr4c/gwL9XaZNzBoUnjRZ3VYdX2/dLQHaD1";
    const std::size_t inside = hash.rfind('$') + 10;
    auto with_inside = [&](const char* character) { return hash.substr(0, inside) + character + hash.substr(inside + 1) + "\n"; };
    scratch_folder folder;
    write_file_bytes(folder.file(setting_file), hash + "\n");
    ASSERT_TRUE(opens_with(folder, "123456"));  // the setting the damaged ones are made from is sound
    for (const std::string& content : {std::string("123456\n"), std::string(""), std::string("$y$j9T$dYoQ47Qa/g7IFQResXi9y/\n"),
                                       with_inside(" "), with_inside("*"), with_inside(":"), with_inside("\xb0"),
                                       with_inside("#"), with_inside("~")}) {
        write_file_bytes(folder.file(setting_file), content);
        program_run run = run_program(vandrel, "123456", folder.path());
        EXPECT_EQ(run.status, 1) << content;
        // Said before the welcome, on standard error: that line is all the program writes.
        EXPECT_EQ(refusal_stream(run), "密码设置文件 vandrel.passwd 已损坏，请用 vandrel-passwd 重新设置密码。\n") << content;
        EXPECT_EQ(run.output, "") << content;
    }
}

TEST(PasswordProgram, ASecondOneWhileTheFirstAsksIsRefusedByTheLock) {
    scratch_folder folder;
    program_in_progress first(passwd, folder.path());
    ASSERT_TRUE(first.wait_for(first_prompt)) << first.output();
    program_run second = run_program(passwd, "654321\r654321\r", folder.path());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors, "另一个程序正在修改密码设置，密码未修改。\n");  // before any question
    EXPECT_EQ(second.output, "");
    EXPECT_FALSE(file_exists(folder.file(setting_file)));

    first.type("abcdef\rabcdef\r");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_TRUE(first.output().ends_with("密码已修改。\n")) << first.output();
    EXPECT_TRUE(opens_with(folder, "abcdef"));
    // Once the first has ended, the lock is free again.
    EXPECT_EQ(set_password(folder, "654321"), 0);
    EXPECT_TRUE(opens_with(folder, "654321"));
}

// The six digits standing alone, as a text holding the password would hold them; within a longer run of
// digits (the C++ runtime's table "0123456789") they are no password.
bool holds_password(const std::string& bytes, std::string_view password) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = bytes.find(password); at != std::string::npos; at = bytes.find(password, at + 1)) {
        bool run_before = at > 0 && digit(bytes[at - 1]);
        bool run_after = at + password.size() < bytes.size() && digit(bytes[at + password.size()]);
        if (!run_before && !run_after) return true;
    }
    return false;
}

TEST(PasswordProgram, TheProgramsHoldNoPasswordInClear) {
    EXPECT_TRUE(holds_password(std::string("\0" "123456\0", 8), "123456"));
    EXPECT_TRUE(holds_password("pw=123456;", "123456"));
    EXPECT_FALSE(holds_password("0123456789", "123456"));
    for (const std::string& program : {vandrel, passwd}) {
        std::string bytes = read_file_bytes(program);
        ASSERT_GT(bytes.size(), 1000u);
        EXPECT_FALSE(holds_password(bytes, "123456")) << program;
    }
}

}  // namespace
