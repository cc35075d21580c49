// The parts of the terminal layer that need no terminal: the record of what the screen shows, the
// reading of the terminal's answers about its colours, what typed bytes mean to the line editor, and
// what a line may hold by what it is read for.
#include "console/terminal/colour_probe_posix.h"
#include "console/terminal/line_rules.h"
#include "console/terminal/screen_record.h"
#include "console/terminal/terminal_modes_posix.h"
#include "console/terminal/typed_keys_posix.h"
#include "text/charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// --- the screen record ------------------------------------------------------------------------------------

std::string replayed;
void take_text(std::string_view gbk) { replayed += gbk; }
void take_colours(int background, int foreground) { replayed += "<C" + std::to_string(background) + "," + std::to_string(foreground) + ">"; }
void take_move(int x, int y) { replayed += "<M" + std::to_string(x) + "," + std::to_string(y) + ">"; }
const screen_record::replay_sink sink = {take_text, take_colours, take_move};

std::string replay_all() {
    replayed.clear();
    screen_record::replay(sink);
    return replayed;
}

std::string replay_before_last_line() {
    replayed.clear();
    screen_record::replay_before_last_line(sink);
    return replayed;
}

std::string last_line() {
    char text[256];
    return std::string(text, screen_record::last_line(text, sizeof text));
}

TEST(ScreenRecord, GivesBackTextColoursAndMovesInTheirOrder) {
    screen_record::clear();
    screen_record::add_text("     请登录\n     请输入");
    screen_record::add_colours(0, 15);
    screen_record::add_text(std::string("**\xFF", 3));  // a byte 0xFF from a data file is text too
    screen_record::add_cursor_move(5, 300);
    screen_record::add_text("*");
    EXPECT_EQ(replay_all(), std::string("     请登录\n     请输入<C0,15>**\xFF<M5,300>*"));
    EXPECT_EQ(replay_before_last_line(), std::string("     请登录\n     请输入<C0,15>**\xFF<M5,300>"));
    EXPECT_EQ(last_line(), "*");
    EXPECT_FALSE(screen_record::cut());

    screen_record::clear();
    EXPECT_EQ(replay_all(), "");
    EXPECT_EQ(last_line(), "");
}

TEST(ScreenRecord, TheLastLineIsThePromptWithoutItsColours) {
    screen_record::clear();
    screen_record::add_text("书名:红楼梦\n\n请输入");
    screen_record::add_colours(0, 10);
    screen_record::add_text("书名:");
    EXPECT_EQ(last_line(), "请输入书名:");
    EXPECT_EQ(replay_before_last_line(), "书名:红楼梦\n\n");
}

TEST(ScreenRecord, AFullListingOfTheLargestCatalogueFits) {
    screen_record::clear();
    // The six lines of a book with every field at its longest and the widest price the listing shows
    // (the largest double: 309 digits before the point).
    const std::string book = "书名:" + std::string(21, 'a') + "\n作者:" + std::string(21, 'b') +
                             "\n分类号:-2147483648\n出版单位:" + std::string(21, 'c') + "\n出版时间:" +
                             std::string(21, 'd') + "\n价格:" + std::string(309, '9') + ".000000\n\n";
    for (int k = 0; k < 999; ++k) screen_record::add_text(book);
    EXPECT_FALSE(screen_record::cut());
    EXPECT_EQ(replay_all().size(), book.size() * 999);
}

TEST(ScreenRecord, AScreenPastItsSizeKeepsItsNewestLinesAndTheirColours) {
    screen_record::clear();
    screen_record::add_colours(0, 12);
    const std::string row(99, 'x');
    for (std::size_t k = 0; k * 100 < 2 * screen_record::capacity; ++k) screen_record::add_text(row + "\n");
    screen_record::add_text("最后");
    EXPECT_TRUE(screen_record::cut());
    std::string kept = replay_all();
    EXPECT_EQ(kept.rfind("<C0,12>", 0), 0u) << "the colours in force are lost";
    EXPECT_EQ(kept.substr(7, 100), row + "\n") << "the kept part does not begin with a whole line";
    EXPECT_EQ(kept.substr(kept.size() - 4), "最后");
    EXPECT_LE(kept.size(), screen_record::capacity);
    EXPECT_EQ(last_line(), "最后");
}

// --- the terminal's answers about its colours --------------------------------------------------------------

TEST(ColourAnswers, OnlyATerminalThatAnswersTheQuestionKeepsTheDefaultColoursWay) {
    struct {
        const char* terminal;
        std::string answers;
        colour_way way;
        std::string other;
    } cases[] = {
        {"xterm", "\033]11;rgb:0000/0000/0000\033\\\033[?1;2c", colour_way::default_colours, ""},
        {"tmux", "\033]11;rgb:1010/1010/1010\007\033[?1;2c", colour_way::default_colours, ""},
        {"GNU screen", "\033[?1;2c", colour_way::character_colours, ""},
        {"Linux console", "\033[?6c", colour_way::character_colours, ""},
        {"no answer at all", "", colour_way::character_colours, ""},
        {"keys typed ahead", "12\033]11;rgb:0/0/0\00734\033[A\033[?62;22c", colour_way::default_colours, "1234\033[A"},
        {"an answer cut short", "\033]11;rgb:00", colour_way::character_colours, "\033]11;rgb:00"},
        {"GNU screen in a terminal that answers", "\033[?1;2c\033]11;rgb:0000/0000/0000\033\\",
         colour_way::character_colours, ""},
        {"GNU screen, keys typed after its answer", "\033[?1;2c" "12\033]11;rgb:0/0/0\007",
         colour_way::character_colours, "12"},
    };
    for (const auto& c : cases) {
        colour_answer answer =
            read_colour_answers(reinterpret_cast<const unsigned char*>(c.answers.data()), c.answers.size());
        EXPECT_EQ(answer.way, c.way) << c.terminal;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.other), answer.other_size), c.other) << c.terminal;
    }
}

// --- typed bytes --------------------------------------------------------------------------------------------

std::string typing;
std::size_t typed_at;
int next_typed_byte(int) { return typed_at < typing.size() ? static_cast<unsigned char>(typing[typed_at++]) : -1; }

// Every key the bytes make, written out: characters as they are, actions as <n>, refusals as !, drops as _.
std::string keys_of(const std::string& bytes, terminal_charset charset) {
    typing = bytes;
    typed_at = 0;
    std::string keys;
    for (;;) {
        typed_key key = next_typed_key(charset, next_typed_byte);
        if (key.kind == typed_key::end) return keys;
        switch (key.kind) {
        case typed_key::character: {
            char gbk[4];
            keys.append(gbk, wide_to_gbk(&key.text, 1, gbk, sizeof gbk));
            break;
        }
        case typed_key::action: keys += "<" + std::to_string(static_cast<int>(key.what)) + ">"; break;
        case typed_key::refused: keys += "!"; break;
        default: keys += "_"; break;
        }
    }
}

std::string act(edit_action what) { return "<" + std::to_string(static_cast<int>(what)) + ">"; }

class TypedKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(open_wide_conversion()); }
};

TEST_F(TypedKeys, CharactersTheCatalogueCanHoldAndNothingElse) {
    const std::string utf8_red = "\xE7\xBA\xA2";  // 红 in UTF-8
    struct {
        std::string bytes;
        terminal_charset charset;
        std::string keys;
    } cases[] = {
        {"ab" + utf8_red, terminal_charset::utf8, "ab红"},
        {"红楼", terminal_charset::gbk, "红楼"},
        {"a\xF0\x9F\x93\x9A" "b", terminal_charset::utf8, "a!b"},        // 📚 has no GBK form
        {"\xE7\xBA", terminal_charset::utf8, "!"},                        // cut off
        {"\xE4" "abc", terminal_charset::utf8, "!abc"},                     // a lead byte alone: what follows is kept
        {"\xC3" "xyz", terminal_charset::utf8, "!xyz"},
        {"\xE7\xBA" "a" + utf8_red, terminal_charset::utf8, "!a红"},       // broken after its second byte
        {"\xE4\xE7\xBA\xA2", terminal_charset::utf8, "!红"},              // a lead byte then a whole character
        {"\xBA" "a\xFF" "b", terminal_charset::utf8, "!a!b"},               // bytes that start no character
        {"\xE4\r", terminal_charset::utf8, "!" + act(edit_action::accept_line)},
        {"\xBA\r", terminal_charset::gbk, "!" + act(edit_action::accept_line)},  // a GBK lead byte, then Enter
        {"\xBA\x1B[D" "a", terminal_charset::gbk, "!" + act(edit_action::cursor_left) + "a"},
        {"\x81\x30\x81\x30" "x", terminal_charset::gbk, "!x"},            // a four-byte character of GB18030
        {"a" + utf8_red, terminal_charset::other, "a!!!"},                 // no character set: each byte refused
        {"\x01\x02\x04\x05\x06\x08\x0B\x0E\x10\x15\x17\x7F\r\n", terminal_charset::utf8,
         act(edit_action::line_start) + act(edit_action::cursor_left) + act(edit_action::erase_or_leave) +
             act(edit_action::line_end) + act(edit_action::cursor_right) + act(edit_action::erase_before) +
             act(edit_action::erase_to_end) + act(edit_action::later_line) + act(edit_action::earlier_line) +
             act(edit_action::erase_to_start) + act(edit_action::erase_word_before) +
             act(edit_action::erase_before) + act(edit_action::accept_line) + act(edit_action::accept_line)},
        {std::string("\t\x12\x16\0a", 5), terminal_charset::utf8, "____a"},
        {"\x0C", terminal_charset::utf8, act(edit_action::redraw_screen)},
        {"\033[D\033OH\033[4~\033[3~\033[A\033[B", terminal_charset::utf8,
         act(edit_action::cursor_left) + act(edit_action::line_start) + act(edit_action::line_end) +
             act(edit_action::erase_under) + act(edit_action::earlier_line) + act(edit_action::later_line)},
        {"\033[15~\033[99~\033[1;5Xa", terminal_charset::utf8, "___a"},  // F5, unknown keys
        {"a\033", terminal_charset::utf8, "a" + act(edit_action::leave_dialogue)},  // Esc alone
        {"\033xb", terminal_charset::utf8, "_b"},  // Alt-x, a byte at once behind Esc: no Esc key
        {"\033]11;rgb:0/0/0\007b\033[?1;2cc", terminal_charset::utf8, "_b_c"},  // late answers of the terminal
    };
    for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes, c.charset), c.keys) << c.bytes;
}

// --- the run's modes ------------------------------------------------------------------------------------------

// The termios flags the run takes off and the words the line editor is given for them: the same flags,
// each said as stty says it; and nothing else taken off, so that Ctrl-C and Ctrl-Z still signal.
TEST(TerminalModes, TheLineEditorIsGivenTheFlagsTheTerminalTakesOff) {
    struct {
        tcflag_t termios::*field;
        tcflag_t flag;
        const char* word;
    } expected[] = {
        {&termios::c_lflag, ICANON, "-icanon"}, {&termios::c_lflag, ECHO, "-echo"},
        {&termios::c_lflag, ECHOE, "-echoe"},   {&termios::c_lflag, ECHOK, "-echok"},
        {&termios::c_lflag, ECHONL, "-echonl"}, {&termios::c_lflag, ECHOCTL, "-echoctl"},
        {&termios::c_lflag, ECHOKE, "-echoke"}, {&termios::c_lflag, IEXTEN, "-iexten"},
        {&termios::c_iflag, ICRNL, "-icrnl"},   {&termios::c_iflag, INLCR, "-inlcr"},
        {&termios::c_iflag, IGNCR, "-igncr"},
    };
    ASSERT_EQ(std::size(run_modes_off), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(run_modes_off[k].field, expected[k].field) << expected[k].word;
        EXPECT_EQ(run_modes_off[k].flag, expected[k].flag) << expected[k].word;
        EXPECT_STREQ(off_word(run_modes_off[k]).text, expected[k].word);
    }

    termios all{};
    std::memset(&all, 0xFF, sizeof all);
    termios run = all;
    take_run_modes_off(run);
    tcflag_t local_off = 0;
    tcflag_t input_off = 0;
    for (const auto& e : expected) (e.field == &termios::c_lflag ? local_off : input_off) |= e.flag;
    EXPECT_EQ(run.c_lflag, static_cast<tcflag_t>(~local_off));
    EXPECT_EQ(run.c_iflag, static_cast<tcflag_t>(~input_off));
    EXPECT_EQ(run.c_oflag, all.c_oflag);
    EXPECT_EQ(run.c_cflag, all.c_cflag);
    EXPECT_NE(run.c_lflag & ISIG, 0u) << "Ctrl-C and Ctrl-Z signal";
}

// --- what a line may hold -------------------------------------------------------------------------------------

const platform::line_rule title{platform::line_rule::text, 21};
const platform::line_rule whole{platform::line_rule::whole_number};
const platform::line_rule decimal{platform::line_rule::decimal_number};
const platform::line_rule free_line{};

TEST(LineRules, ATextFieldRefusesBlanksAndWhatItsBytesCannotHold) {
    struct {
        const platform::line_rule* rule;
        wchar_t key;
        std::size_t bytes_before;
        key_verdict verdict;
    } cases[] = {
        {&title, L'a', 0, key_verdict::take},
        {&title, L'a', 20, key_verdict::take},      // the 21st byte
        {&title, L'a', 21, key_verdict::refuse},    // a 22nd
        {&title, L'红', 19, key_verdict::take},     // bytes 20 and 21
        {&title, L'红', 20, key_verdict::refuse},   // half of it would not fit
        {&title, L' ', 0, key_verdict::refuse},
        {&title, L'\t', 0, key_verdict::refuse},
        {&whole, L' ', 0, key_verdict::take},       // a number's line is judged at Enter
        {&whole, L'\t', 0, key_verdict::refuse},   // no number holds a tab
        {&decimal, L'\t', 0, key_verdict::refuse},
        {&whole, L'a', 500, key_verdict::take},
        {&free_line, L' ', 30, key_verdict::take},
        {&free_line, L'\t', 0, key_verdict::drop},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judge_key(*c.rule, c.key, c.bytes_before), c.verdict)
            << "kind " << c.rule->kind << " key " << static_cast<int>(c.key) << " after " << c.bytes_before;
}

TEST(LineRules, EnterEndsALineThatHoldsOnlyWhatTheReadTakes) {
    struct {
        const platform::line_rule* rule;
        const wchar_t* line;
        bool ends;
    } cases[] = {
        {&whole, L"12", true},
        {&whole, L"  -12  ", true},
        {&whole, L"+7", true},
        {&whole, L"12abc", false},
        {&whole, L"12 34", false},
        {&whole, L"12.5", false},
        {&whole, L"abc", true},      // no number at all: the dialogue says so
        {&whole, L"-", true},
        {&whole, L"", true},
        {&decimal, L"29.9", true},
        {&decimal, L"29.9天工开物", false},
        {&decimal, L".5", true},
        {&decimal, L"35.", true},
        {&decimal, L"3.55e1", true},
        {&decimal, L"-3.5E-1 ", true},
        {&decimal, L"1e", false},    // the number is 1, "e" is more text
        {&decimal, L"1e+", false},
        {&decimal, L"1.2.3", false},
        {&decimal, L".", true},
        {&decimal, L"天工开物", true},
        {&title, L"西游记", true},
        {&title, L"西游 记", false},  // brought back from the lines typed before
        {&title, L"一二三四五六七八九十a", true},
        {&title, L"一二三四五六七八九十ab", false},
        {&free_line, L"12 abc", true},
    };
    for (const auto& c : cases) EXPECT_EQ(line_may_end(*c.rule, c.line), c.ends) << "kind " << c.rule->kind;
}

}  // namespace
