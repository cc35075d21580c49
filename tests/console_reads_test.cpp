// The line reads over scripted input: each case types `input`, runs the reads named in `steps` one after
// another, and compares what they gave.
//   s: token into a 22-byte field   S: token into a 6-byte buffer   d: "%d"   f: "%lf"   c: one character
//   x: discard pending input        k: one key        p: the pause, then the key that follows it
//   F: token into a 64-byte buffer for a 22-byte field   G: token into a 22-byte buffer for a 64-byte field
#include "console/console.h"
#include "console/platform.h"
#include "support/named_cases.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <vector>
#include <string>

namespace {

// Runs the console's reads over scripted input and checks both what they give back and what they
// ask of the platform. The input goes in through test_console::reset; run_reads then takes one
// letter at a time, makes the read it stands for and adds its outcome to a log that a test
// compares with the expected text. The rule tests drive the same letters but ignore that log and
// look at the events the scripted console recorded. The console's state outlives a single read, so
// a reset has to come before the first read of a new input.
std::string run_reads(const std::string& steps) {
    std::string log;
    for (char step : steps) {
        // The blank goes in before a step's outcome, not after it, so an expected text such as
        // "s[two] s[words]" has none at either end.
        if (!log.empty()) log += ' ';
        switch (step) {
        case 's':
        case 'S': {
            char field[22];
            // The span, not the array, sets the limit. With 'S' the read sees 6 bytes, 5 for text
            // and 1 for the closing zero, so "a图书信息" gives "a图书": one byte and two characters of
            // two bytes.
            std::span<char> buffer(field, step == 's' ? 22 : 6);
            bool got = read_token(buffer);
            // The field is logged after a failed read too. The expected "s-end[]" therefore also
            // demands that read_token leaves an empty, zero-terminated text when the input ends.
            log += got ? "s[" + std::string(field) + "]" : "s-end[" + std::string(field) + "]";
            break;
        }
        case 'F':
        case 'G': {
            char key[64];
            std::span<char> buffer(key, step == 'F' ? 64 : 22);
            // The second argument is the size of the field the token is meant for. The smaller of
            // the two sizes decides: 64 with 22 and 22 with 64 both come to 21 bytes of text, as
            // the rule cases below show.
            bool got = read_token(buffer, step == 'F' ? 22 : 64);
            log += got ? "s[" + std::string(key) + "]" : "s-end[" + std::string(key) + "]";
            break;
        }
        case 'd': {
            // A value no case types, so "d-none777" proves that a read without a number left the
            // caller's variable alone.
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
            // "%g" shows six significant digits and drops trailing zeros, so 3.55e1 is logged as
            // 35.5, and a value beyond the range of double as "inf".
            std::snprintf(shown, sizeof shown, "%g", value);
            log += result == read_result::ok ? "f" + std::string(shown)
                   : result == read_result::no_number ? "f-none"
                                                      : "f-end";
            break;
        }
        case 'c': {
            int c = read_char();
            // The end marker is compared while c is still an int; only a real character is cast to
            // char. A line end is spelled as a backslash and an n to keep the log on one line.
            log += c == end_of_input ? "c-end" : c == '\n' ? "c\\n" : "c" + std::string(1, static_cast<char>(c));
            break;
        }
        case 'x':
            discard_input();
            log += "x";
            break;
        case 'p':
            // The key the pause consumes is not logged. It shows in the step after it: with "qK"
            // waiting, the steps "pk" give "p kK", so the pause took the q.
            wait_for_key();
            log += "p";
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

// The input is a std::string because many cases build theirs from repeat counts, up to some 10000
// bytes.
struct read_case {
    const char* name;
    std::string input;
    const char* steps;
    const char* expected;
};


class LineReads : public ::testing::TestWithParam<read_case> {};

TEST_P(LineReads, GiveWhatWasTyped) {
    const read_case& c = GetParam();
    // Drops what the case before left unread, and its end-of-input state, so the cases do not
    // depend on their order.
    test_console::reset(c.input);
    EXPECT_EQ(run_reads(c.steps), c.expected) << "input: " << c.input;
}

// Steps after the first mostly check what a read left behind. In "12e+x" no digit follows the
// exponent sign, so 'f' gives 12 and 's' still finds "e+x". In "abc def\nX" the key comes from the
// next line, yet the second 's' gets "def", which was pending from the first.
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
    {"vertical_tab_and_form_feed_part_tokens", "a\vb\fc \v\f d\n", "ssss", "s[a] s[b] s[c] s[d]"},
    {"vertical_tab_and_form_feed_before_a_token", "\v\f\n\fabc\n", "s", "s[abc]"},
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
    {"vertical_tab_and_form_feed_before_numbers", "\v7\f\v-8\n\f\v\n\v2.5\f.5\n", "ddfff", "d7 d-8 f2.5 f0.5 f-end"},
    {"only_vertical_tabs_and_form_feeds_are_no_number", "\v\f\v", "d", "d-end"},
    // decimal numbers
    {"price_forms", "35 35.5 3.55e1 .5 5. -2e-1\n", "ffffff", "f35 f35.5 f35.5 f0.5 f5 f-0.2"},
    {"exponent_without_digits_stays_pending", "12e+x\n", "fs", "f12 s[e+x]"},
    {"price_not_a_number", "abc\n", "fs", "f-none s[abc]"},
    {"lone_point_is_no_number", ".x\n", "fc", "f-none c."},
    {"very_long_integer_part_keeps_its_magnitude", "1" + std::string(450, '0') + "\n", "f", "finf"},
    {"long_fraction", "0." + std::string(450, '0') + "1\n", "f", "f0"},
    // numbers of any length
    {"price_behind_400_leading_zeros", std::string(400, '0') + "012.5\n", "f", "f12.5"},
    {"price_behind_10000_leading_zeros", std::string(10000, '0') + "12.5\n", "f", "f12.5"},
    {"negative_price_behind_leading_zeros", "-" + std::string(5000, '0') + "7.25\n", "f", "f-7.25"},
    {"zeros_only", std::string(5000, '0') + "." + std::string(5000, '0') + "\n", "f", "f0"},
    {"fraction_behind_5000_zeros_and_its_exponent", "0." + std::string(5000, '0') + "1e5002\n", "f", "f10"},
    {"integer_of_5001_digits_and_its_exponent", "1" + std::string(5000, '0') + "e-5000\n", "f", "f1"},
    {"leading_zeros_in_the_exponent", "2.5e" + std::string(3000, '0') + "2\n", "f", "f250"},
    {"class_number_behind_5000_leading_zeros", std::string(5000, '0') + "42\n", "d", "d42"},
    {"negative_class_number_behind_leading_zeros", "-" + std::string(5000, '0') + "7\n", "d", "d-7"},
    {"class_number_of_5000_digits_is_held_at_int_max", std::string(5000, '9') + "\n", "d", "d2147483647"},
    {"just_past_int_max_behind_zeros", std::string(5000, '0') + "2147483648\n", "d", "d2147483647"},
    {"long_number_leaves_what_follows", std::string(5000, '0') + "3x\n", "ds", "d3 s[x]"},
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
    // lines longer than the line buffer
    {"key_after_a_line_of_5000_blanks_is_the_next_lines_key", "x" + std::string(5000, ' ') + "\nq", "skk",
     "s[x] kq k-end"},
    {"pause_after_a_line_of_5000_blanks_takes_the_next_lines_key", "x" + std::string(5000, ' ') + "\nqK", "spk",
     "s[x] p kK"},
    {"key_amid_a_long_line_keeps_what_fits_of_it", "x" + std::string(100, ' ') + "y" + std::string(5000, 'z') + "\nK\nw\n",
     "skss", "s[x] kK s[yzzzzzzzzzzzzzzzzzzzz] s[w]"},
    {"key_amid_a_long_line_that_input_ends_in", "x" + std::string(5000, ' ') + "y", "sks", "s[x] k-end s-end[]"},
    {"token_far_longer_than_a_line_piece", std::string(10000, 'b') + " next\n", "ss",
     "s[bbbbbbbbbbbbbbbbbbbbb] s[next]"},
    {"chinese_token_longer_than_a_line_piece", [] {
         // 6001 bytes, with the leading "a" putting each two-byte character at an odd offset, so a
         // piece of even length ends inside one. The first read keeps 5 bytes and must swallow the
         // other characters whole for the second to find "next".
         std::string t;
         for (int k = 0; k < 3000; ++k) t += "图";
         return "a" + t + " next\n";
     }(), "SS", "s[a图图] s[next]"},
    {"reads_after_end_report_end_at_once", "", "kcsd", "k-end c-end s-end[] d-end"},
};

INSTANTIATE_NAMED_CASES(Console, LineReads, cases);

// The rule each line fetched was read under, as the terminal's line editor gets it: what the line is for
// and, for a text, the bytes it may hold.
std::string rules_handed_on(const std::string& input, const std::string& steps) {
    test_console::reset(input);
    // The returned log is dropped; the reads are made only for the events they cause.
    run_reads(steps);
    std::string log;
    for (const test_console::event& e : test_console::events()) {
        // Other kinds of events are passed over, which leaves one word for each line fetched, not
        // one for each step.
        if (e.kind != test_console::event::line_read) continue;
        if (!log.empty()) log += ' ';
        switch (e.a) {
        case platform::line_rule::any: log += "any"; break;
        // For a text, e.b carries the most bytes the line may hold, without the closing zero: 21
        // for a 22-byte field.
        case platform::line_rule::text: log += "text" + std::to_string(e.b); break;
        case platform::line_rule::whole_number: log += "whole_number"; break;
        case platform::line_rule::decimal_number: log += "decimal_number"; break;
        // A rule that is none of the four goes into the log with its number, so the comparison
        // fails and shows it.
        default: log += "unknown" + std::to_string(e.a);
        }
    }
    return log;
}

struct rule_case {
    const char* name;
    std::string input;
    const char* steps;
    const char* rules;  // one for each line fetched
};

class LineRules : public ::testing::TestWithParam<rule_case> {};

TEST_P(LineRules, AreHandedToTheTerminalWithEachLine) {
    const rule_case& c = GetParam();
    EXPECT_EQ(rules_handed_on(c.input, c.steps), c.rules) << "input: " << c.input;
}

// The count of words matters as much as the words. "scc" on "abc\nx\n" makes three reads but
// fetches two lines: the first 'c' takes the line end still pending from the token, and only the
// second needs a new line, under the rule "any".
const rule_case rule_cases[] = {
    {"a_22_byte_field_takes_21_bytes", "abc\n", "s", "text21"},
    {"a_6_byte_buffer_takes_5_bytes", "abc\n", "S", "text5"},
    {"a_key_for_a_field_smaller_than_its_buffer_takes_the_fields_bytes", "abc\n", "F", "text21"},
    {"a_field_larger_than_the_buffer_takes_the_buffers_bytes", "abc\n", "G", "text21"},
    {"every_line_a_token_waits_through", "\n \nabc\n", "s", "text21 text21 text21"},
    {"numbers_of_each_kind", "1\n2.5\n", "df", "whole_number decimal_number"},
    {"a_character_after_the_read_is_free_again", "abc\nx\n", "scc", "text21 any"},
    {"a_number_after_a_token", "abc\n5\n", "sd", "text21 whole_number"},
};

INSTANTIATE_NAMED_CASES(Console, LineRules, rule_cases);

// The decimal digits of 5 to the power `exponent`.
std::string digits_of_power_of_five(int exponent) {
    std::vector<int> digits = {1};  // least significant first
    for (int k = 0; k < exponent; ++k) {
        int carry = 0;
        for (int& d : digits) {
            // At most 9 * 5 + 4 = 49, so the carry stays below 5 and one push_back after the loop
            // is enough. From 25, held as {5, 2}: 25 gives 5 carry 2, then 12 gives 2 carry 1, and
            // the 1 is appended for 125.
            int product = d * 5 + carry;
            d = product % 10;
            carry = product / 10;
        }
        if (carry > 0) digits.push_back(carry);
    }
    std::string text;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) text += static_cast<char>('0' + *d);
    return text;
}

TEST(LongNumbers, DigitsFarBehindStillDecideTheRounding) {
    // 2 to the power -1075 lies halfway between 0 and the smallest double, and goes to 0 (to the even
    // one); any digit above zero, however far behind, carries it to the smallest double.
    std::string halfway = digits_of_power_of_five(1075);  // times ten to the power -1075
    // Appended zeros are paid for in the exponent: 1000 of them turn e-1075 into e-2075, and one
    // more digit makes it e-2076. The forms with a point need no exponent: 5 to the power 1075 has
    // 752 digits, so 323 zeros before them fill 1075 places.
    std::string zeros(1000, '0');
    struct {
        std::string typed;
        double value;
    } cases[] = {
        {halfway + "e-1075", 0.0},
        {halfway + zeros + "e-" + std::to_string(1075 + zeros.size()), 0.0},
        {halfway + zeros + "1e-" + std::to_string(1076 + zeros.size()), std::numeric_limits<double>::denorm_min()},
        {"0." + std::string(1075 - halfway.size(), '0') + halfway + zeros + "1", std::numeric_limits<double>::denorm_min()},
        {"0." + std::string(1075 - halfway.size(), '0') + halfway + zeros, 0.0},
    };
    for (const auto& c : cases) {
        test_console::reset(c.typed + "\n");
        // Neither expected value, so a read that reports ok without storing a number is caught.
        double value = -1;
        ASSERT_EQ(read_double(value), read_result::ok);
        EXPECT_EQ(value, c.value) << c.typed.size() << " bytes";
        EXPECT_EQ(read_char(), '\n');  // the whole number was taken
    }
}

TEST(LineReadsState, EndOfInputIsSticky) {
    test_console::reset("1");
    // The number runs right up to the end of the input and still counts as read; the end is
    // reported by the next read.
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
    // The rest of the first line, " line\n", is already with the reader and so is not in the
    // platform's unread input. Had the second line been fetched early, this would be empty.
    EXPECT_EQ(test_console::unread_input(), "second\n");
}

}  // namespace
