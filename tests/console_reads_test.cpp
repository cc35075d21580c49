// The line reads over scripted input: each case types `input`, runs the reads named in `steps` one after
// another, and compares what they gave.
//   s: token into a 22-byte field   S: token into a 6-byte buffer   d: "%d"   f: "%lf"   c: one character
//   x: discard pending input        k: one key
#include "console/console.h"
#include "support/named_cases.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string run_reads(const std::string& steps) {
    std::string log;
    for (char step : steps) {
        if (!log.empty()) log += ' ';
        switch (step) {
        case 's':
        case 'S': {
            char field[22];
            std::span<char> buffer(field, step == 's' ? 22 : 6);
            bool got = read_token(buffer);
            log += got ? "s[" + std::string(field) + "]" : "s-end[" + std::string(field) + "]";
            break;
        }
        case 'd': {
            int value = 777;
            read_result result = read_int(value);
            log += result == read_result::ok ? "d" + std::to_string(value)
                   : result == read_result::no_number ? "d-none" + std::to_string(value)
                                                      : "d-end";
            break;
        }
        case 'f': {
            double value = -1;
            read_result result = read_double(value);
            char shown[64];
            std::snprintf(shown, sizeof shown, "%g", value);
            log += result == read_result::ok ? "f" + std::string(shown)
                   : result == read_result::no_number ? "f-none"
                                                      : "f-end";
            break;
        }
        case 'c': {
            int c = read_char();
            log += c == end_of_input ? "c-end" : c == '\n' ? "c\\n" : "c" + std::string(1, static_cast<char>(c));
            break;
        }
        case 'x':
            discard_input();
            log += "x";
            break;
        case 'k': {
            int key = get_key();
            log += key == end_of_input ? "k-end" : key == '\n' ? "k\\n" : "k" + std::string(1, static_cast<char>(key));
            break;
        }
        }
    }
    return log;
}

struct read_case {
    const char* name;
    std::string input;
    const char* steps;
    const char* expected;
};


class LineReads : public ::testing::TestWithParam<read_case> {};

TEST_P(LineReads, GiveWhatWasTyped) {
    const read_case& c = GetParam();
    test_console::reset(c.input);
    EXPECT_EQ(run_reads(c.steps), c.expected) << "input: " << c.input;
}

const read_case cases[] = {
    // tokens
    {"token_skips_blank_lines", "\n\n  abc\n", "s", "s[abc]"},
    {"second_word_stays_pending", "two words\n", "ss", "s[two] s[words]"},
    {"token_of_exactly_21_bytes", std::string(21, 'a') + "\n", "s", "s[aaaaaaaaaaaaaaaaaaaaa]"},
    {"longer_token_is_cut_and_consumed_whole", std::string(25, 'b') + " next\n", "ss",
     "s[bbbbbbbbbbbbbbbbbbbbb] s[next]"},
    {"cut_never_splits_a_chinese_character", "a图书信息\n", "S", "s[a图书]"},
    {"cut_on_boundary_after_even_bytes", "图书信息\n", "S", "s[图书]"},
    {"token_at_end_of_input", "   ", "s", "s-end[]"},
    {"token_without_line_end", "last", "ss", "s[last] s-end[]"},
    // whole numbers
    {"number_with_sign", " -42\n", "d", "d-42"},
    {"number_prefix_leaves_rest", "12abc\n", "ds", "d12 s[abc]"},
    {"no_number_leaves_input_pending", "abc 5\n", "dsd", "d-none777 s[abc] d5"},
    {"lone_sign_is_no_number", "- 5\n", "dcd", "d-none777 c- d5"},
    {"number_waits_for_next_line", "\n\n 7\n", "d", "d7"},
    {"too_big_is_held_at_int_max", "99999999999999999999\n", "d", "d2147483647"},
    {"too_small_is_held_at_int_min", "-99999999999999999999\n", "d", "d-2147483648"},
    {"int_min_itself", "-2147483648\n", "d", "d-2147483648"},
    {"number_at_end_of_input", " \n", "d", "d-end"},
    // decimal numbers
    {"price_forms", "35 35.5 3.55e1 .5 5. -2e-1\n", "ffffff", "f35 f35.5 f35.5 f0.5 f5 f-0.2"},
    {"exponent_without_digits_stays_pending", "12e+x\n", "fs", "f12 s[e+x]"},
    {"price_not_a_number", "abc\n", "fs", "f-none s[abc]"},
    {"lone_point_is_no_number", ".x\n", "fc", "f-none c."},
    {"very_long_integer_part_keeps_its_magnitude", "1" + std::string(450, '0') + "\n", "f", "finf"},
    {"long_fraction", "0." + std::string(450, '0') + "1\n", "f", "f0"},
    // characters and discards
    {"char_takes_line_end", "\n", "c", "c\\n"},
    {"char_after_token_is_the_line_end", "1\n0\n", "dcc", "d1 c\\n c0"},
    {"discard_drops_rest_of_line_only", "1 rest of line\n0\n", "dxc", "d1 x c0"},
    {"discard_with_nothing_pending_keeps_next_line", "a\nb\n", "scxs", "s[a] c\\n x s[b]"},
    {"discard_of_a_very_long_line", "1" + std::string(10000, 'z') + "\nok\n", "cxs", "c1 x s[ok]"},
    {"char_at_end", "", "c", "c-end"},
    // keys do not take pending line input
    {"key_takes_next_line_not_pending_text", "abc def\nX", "sks", "s[abc] kX s[def]"},
    {"key_after_whole_line", "7\n8", "dck", "d7 c\\n k8"},
    {"key_at_end", "", "k", "k-end"},
    {"reads_after_end_report_end_at_once", "", "kcsd", "k-end c-end s-end[] d-end"},
};

INSTANTIATE_NAMED_CASES(Console, LineReads, cases);

TEST(LineReadsState, EndOfInputIsSticky) {
    test_console::reset("1");
    EXPECT_EQ(run_reads("dc"), "d1 c-end");
    EXPECT_TRUE(input_ended());
    test_console::reset("x\n");
    EXPECT_FALSE(input_ended());
}

TEST(LineReadsState, ReadsNeverTakeMoreThanTheCurrentLine) {
    // After a read that ends inside a line, the platform has not been asked for the next line yet.
    test_console::reset("first line\nsecond\n");
    char token[22];
    ASSERT_TRUE(read_token(token));
    EXPECT_EQ(test_console::unread_input(), "second\n");
}

}  // namespace
