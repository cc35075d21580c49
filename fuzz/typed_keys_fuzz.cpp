// The terminal's bytes as the line editor and the screen see them, over arbitrary input: typed keys in a
// UTF-8, a GBK and an unknown character set, the terminal's answers about its colours, and the record
// of what the screen shows.
//
// Input: one byte (its low two bits the character set, the next its use as text for the record), then
// the bytes. Checks: every character a key gives has a GBK form of one or two bytes that is no control
// byte; there are never more keys than bytes, so typing ends; the answers keep only bytes that came in; the
// record gives back exactly the text it was given; the keys a text field's rule takes never make a line
// that Enter would refuse.
#include "fuzz_support.h"

#include "console/terminal/colour_probe_posix.h"
#include "console/terminal/line_rules.h"
#include "console/terminal/screen_record.h"
#include "console/terminal/typed_keys_posix.h"
#include "text/charset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const std::uint8_t* typed;
std::size_t typed_size;
std::size_t typed_at;

int next_byte(int) { return typed_at < typed_size ? typed[typed_at++] : -1; }

void check_keys(terminal_charset charset) {
    typed_at = 0;
    const platform::line_rule field{platform::line_rule::text, 21};
    std::wstring line;  // the title typed with these keys, Enter starting it afresh
    std::size_t line_bytes = 0;
    std::size_t keys = 0;
    for (;;) {
        typed_key key = next_typed_key(charset, next_byte);
        if (key.kind == typed_key::end) break;
        // A byte that broke a character off is read once and begins the next key: never more keys than bytes.
        check(++keys <= typed_at, "a key took no byte");
        if (key.kind == typed_key::action && key.what == edit_action::accept_line) {
            check(line_may_end(field, line), "Enter refuses a title made of the keys the title took");
            line.clear();
            line_bytes = 0;
        }
        if (key.kind == typed_key::dropped && key.text == L'\t')
            check(judge_key(field, key.text, line_bytes) == key_verdict::refuse, "a tab in a title is not refused");
        if (key.kind != typed_key::character) continue;
        if (judge_key(field, key.text, line_bytes) == key_verdict::take) {
            line += key.text;
            line_bytes += gbk_width(key.text);
            check(line_bytes <= field.most_bytes, "a title took more bytes than its field keeps");
        }
        char gbk[4];
        std::size_t size = wide_to_gbk(&key.text, 1, gbk, sizeof gbk);
        check(size == 1 || size == 2, "a character without a GBK form reached the line");
        check(size == 2 || (gbk[0] >= 0x20 && gbk[0] != 0x7F), "a control byte reached the line");
        check(size == 1 || static_cast<unsigned char>(gbk[0]) >= 0x81, "a character became a broken GBK pair");
        wchar_t back;
        check(gbk_to_wide(gbk, size, &back, 1) == 1 && back == key.text, "a character does not come back from GBK");
    }
    check(typed_at == typed_size, "typing stopped before the bytes ended");
}

std::string replayed;

void check_record(const std::uint8_t* data, std::size_t size, bool with_colours) {
    screen_record::clear();
    std::string given;
    for (std::size_t at = 0; at < size; at += 7) {
        std::size_t piece = size - at < 7 ? size - at : 7;
        screen_record::add_text(std::string_view(reinterpret_cast<const char*>(data + at), piece));
        given.append(reinterpret_cast<const char*>(data + at), piece);
        if (with_colours) screen_record::add_colours(data[at] & 15, data[at] >> 4);
    }
    replayed.clear();
    screen_record::replay({[](std::string_view text) { replayed += text; }, [](int, int) {}, [](int, int) {}});
    check(replayed == given, "the record does not give back its text");
    char last[64];
    std::size_t last_size = screen_record::last_line(last, sizeof last);
    std::size_t line_start = given.rfind('\n');
    std::string expected = given.substr(line_start == std::string::npos ? 0 : line_start + 1);
    check(std::string(last, last_size) == expected.substr(0, sizeof last), "the last line is not the text after the last line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = open_wide_conversion() && open_utf8_conversion();
    check(ready, "no conversion between wide characters and GBK");
    if (size < 1) return 0;
    std::uint8_t options = data[0];
    typed = data + 1;
    typed_size = size - 1;

    static const terminal_charset charsets[] = {terminal_charset::utf8, terminal_charset::gbk, terminal_charset::other,
                                                terminal_charset::utf8};
    check_keys(charsets[options & 3]);

    colour_answer answer = read_colour_answers(typed, typed_size);
    check(answer.other_size <= typed_size && answer.other_size <= sizeof answer.other, "answers kept bytes that never came");

    check_record(typed, typed_size, (options & 4) != 0);
    return 0;
}
