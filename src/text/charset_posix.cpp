// The text conversions over iconv, whose GBK is the one the catalogue holds.
#include "text/charset.h"

#include "text/gbk_table.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace {

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// A conversion between two character sets, opened on first use and kept for the rest of the run (texts are
// still written while the program ends).
class converter {
public:
    converter(const char* to, const char* from) : to_(to), from_(from) {}
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    bool open() {
        if (cd_ == no_converter) cd_ = ::iconv_open(to_, from_);
        return cd_ != no_converter;
    }
    // Ready for a fresh text; no_converter when the platform has no such conversion.
    iconv_t fresh() {
        if (!open()) return no_converter;
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    const char* to_;
    const char* from_;
    iconv_t cd_ = no_converter;
};

converter gbk_to_utf8_converter("UTF-8", "GBK");
converter utf8_to_gbk_converter("GBK", "UTF-8");
converter utf8_to_utf32("UTF-32LE", "UTF-8");
converter wide_from_utf8("WCHAR_T", "UTF-8");
converter wide_from_gbk("WCHAR_T", "GBK");
converter gbk_from_wide("GBK", "WCHAR_T");

enum class stop {
    finished,
    out_full,
    incomplete,  // a character cut off at the end, left unused
    invalid,     // strict only: a sequence that does not convert, left unused
};

struct conversion {
    std::size_t in_used;
    std::size_t out_used;
    stop why;
    int replaced;  // sequences that became '?'
};

// How many bytes of a sequence that does not convert make one '?'.
using bad_width = std::size_t (*)(const char*, std::size_t);

// Converts what fits of [in, in + size) into out[0, room). Strict (`replace` null), it stops at the first
// sequence that does not convert. Replacing, such a sequence becomes '?', written only where there is
// room for it: with the buffer full the bad character waits, like any other, for the next call.
conversion convert(iconv_t cd, const char* in, std::size_t size, char* out, std::size_t room, bad_width replace) {
    char* source = const_cast<char*>(in);
    std::size_t source_left = size;
    char* target = out;
    std::size_t target_left = room;
    stop why = stop::finished;
    int replaced = 0;
    while (source_left > 0) {
        if (::iconv(cd, &source, &source_left, &target, &target_left) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            why = stop::out_full;
            break;
        }
        if (errno == EINVAL) {
            why = stop::incomplete;
            break;
        }
        if (replace == nullptr) {
            why = stop::invalid;
            break;
        }
        if (target_left == 0) {  // a bad character just behind the last one that fitted
            why = stop::out_full;
            break;
        }
        std::size_t skip = replace(source, source_left);
        source += skip;
        source_left -= skip;
        *target++ = '?';
        --target_left;
        ++replaced;
    }
    return {size - source_left, room - target_left, why, replaced};
}

// A whole character without a GBK form is one '?'; a broken sequence gives one '?' per byte.
std::size_t bad_utf8_width(const char* at, std::size_t left) {
    int follow = utf8_continuations(static_cast<unsigned char>(at[0]));
    if (follow <= 0 || static_cast<std::size_t>(follow) >= left) return 1;
    for (int k = 1; k <= follow; ++k)
        if (!is_utf8_continuation(static_cast<unsigned char>(at[k]))) return 1;
    return static_cast<std::size_t>(follow) + 1;
}

enum class direction { gbk_to_utf8, utf8_to_gbk };

// As convert over `exact`, at the speed of the table: the table converts every regular character, and
// iconv, opened only when a text has one, decides each irregular byte as it always has, given the same
// input from there on and never more room than a few characters need (so that the table takes over again
// at once).
conversion convert_by_table(direction way, converter& exact, const char* in, std::size_t size, char* out,
                            std::size_t room, bad_width replace) {
    conversion total{0, 0, stop::finished, 0};
    for (;;) {
        regular_conversion regular = way == direction::gbk_to_utf8
            ? gbk_to_utf8_regular(in + total.in_used, size - total.in_used, out + total.out_used, room - total.out_used)
            : utf8_to_gbk_regular(in + total.in_used, size - total.in_used, out + total.out_used, room - total.out_used);
        total.in_used += regular.in_used;
        total.out_used += regular.out_used;
        if (total.in_used == size) return total;
        if (regular.out_full) {
            total.why = stop::out_full;
            return total;
        }
        // A lead byte that ends the text waits for its trail, as iconv has it (a text cut between two
        // writes): the table knows that much.
        unsigned char last = static_cast<unsigned char>(in[total.in_used]);
        if (way == direction::gbk_to_utf8 && size - total.in_used == 1 && is_gbk_lead(last)) {
            total.why = stop::incomplete;
            return total;
        }
        iconv_t cd = exact.fresh();
        if (cd == no_converter) {  // no iconv at hand: what the table does not know is no text
            total.why = stop::invalid;
            if (replace == nullptr) return total;
            if (total.out_used == room) {
                total.why = stop::out_full;
                return total;
            }
            total.in_used += replace(in + total.in_used, size - total.in_used);
            out[total.out_used++] = '?';
            ++total.replaced;
            continue;
        }
        constexpr std::size_t exact_room = 16;
        std::size_t room_left = room - total.out_used;
        std::size_t bounded = room_left < exact_room ? room_left : exact_room;
        conversion c = convert(cd, in + total.in_used, size - total.in_used, out + total.out_used, bounded, replace);
        total.in_used += c.in_used;
        total.out_used += c.out_used;
        total.replaced += c.replaced;
        if (c.why == stop::out_full && bounded < room_left) continue;
        total.why = c.why;
        return total;
    }
}

// The character that the UTF-8 at `at` starts with, or 0 when it starts no valid character.
char32_t first_character(const char* at, std::size_t left) {
    iconv_t cd = utf8_to_utf32.fresh();
    if (cd == no_converter) return 0;
    unsigned char code[4];
    conversion c = convert(cd, at, left, reinterpret_cast<char*>(code), sizeof code, nullptr);
    if (c.out_used != sizeof code) return 0;
    return static_cast<char32_t>(code[0]) | static_cast<char32_t>(code[1]) << 8 |
           static_cast<char32_t>(code[2]) << 16 | static_cast<char32_t>(code[3]) << 24;
}

// Converts exactly one whole character; false when `in` is not one.
bool convert_one(converter& which, const char* in, std::size_t size, char* out, std::size_t room,
                 std::size_t& out_used) {
    iconv_t cd = which.fresh();
    if (cd == no_converter) return false;
    conversion c = convert(cd, in, size, out, room, nullptr);
    out_used = c.out_used;
    return c.why == stop::finished && c.in_used == size;
}

bool codeset_is(const char* name) {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, name) == 0;
}

// A GBK lead byte left over at the end of the last piece shown, completed by the next one.
char carried_lead;
bool carrying;

}  // namespace

bool locale_is_utf8() { return codeset_is("UTF-8") || codeset_is("utf8"); }
bool locale_is_gbk() { return codeset_is("GBK") || codeset_is("GB18030"); }

// --- whole texts, strictly -----------------------------------------------------------------------------------

text_conversion gbk_from_utf8(std::string_view utf8, std::span<char> out) {
    text_conversion result;
    conversion c = convert_by_table(direction::utf8_to_gbk, utf8_to_gbk_converter, utf8.data(), utf8.size(),
                                    out.data(), out.size(), nullptr);
    result.size = c.out_used;
    if (c.why == stop::finished) return result;
    if (c.why == stop::out_full) {
        result.fault = charset_fault::no_room;
        return result;
    }
    // A sequence that does not convert is either broken UTF-8 or a character GBK lacks; a cut-off last
    // character is broken.
    char32_t character = c.why == stop::invalid ? first_character(utf8.data() + c.in_used, utf8.size() - c.in_used) : 0;
    result.fault = character != 0 ? charset_fault::unrepresentable : charset_fault::invalid_source;
    result.character = character;
    return result;
}

text_conversion utf8_from_gbk(std::string_view gbk, std::span<char> out, int* replaced) {
    text_conversion result;
    const char* in = gbk.data();
    std::size_t left = gbk.size();
    for (;;) {
        conversion c = convert_by_table(direction::gbk_to_utf8, gbk_to_utf8_converter, in, left,
                                        out.data() + result.size, out.size() - result.size,
                                        replaced != nullptr ? bad_gbk_width : nullptr);
        result.size += c.out_used;
        in += c.in_used;
        left -= c.in_used;
        if (replaced != nullptr) *replaced += c.replaced;
        if (c.why == stop::finished) return result;
        if (c.why == stop::out_full) break;
        if (replaced == nullptr) {
            result.fault = charset_fault::invalid_source;
            return result;
        }
        // A lead byte cut off at the end is one more byte that is no GBK.
        if (result.size == out.size()) break;
        out[result.size++] = '?';
        ++*replaced;
        ++in;
        --left;
    }
    result.fault = charset_fault::no_room;
    return result;
}

// --- the terminal's text, replacing ----------------------------------------------------------------------

// The table is always at hand; iconv is opened when a text first has a byte the table does not take.
bool open_utf8_conversion() { return true; }

void gbk_to_utf8(const char* bytes, std::size_t size, void (*sink)(const char*, std::size_t)) {
    char converted[4096];
    if (carrying && size > 0) {
        char pair[2] = {carried_lead, bytes[0]};
        conversion c = convert_by_table(direction::gbk_to_utf8, gbk_to_utf8_converter, pair, 2, converted,
                                        sizeof converted, bad_gbk_width);
        if (c.out_used > 0) sink(converted, c.out_used);
        carrying = false;
        if (c.in_used == 2) {  // otherwise the lead stood alone ('?' written) and the byte starts afresh
            ++bytes;
            --size;
        }
    }
    while (size > 0) {
        conversion c = convert_by_table(direction::gbk_to_utf8, gbk_to_utf8_converter, bytes, size, converted,
                                        sizeof converted, bad_gbk_width);
        if (c.out_used > 0) sink(converted, c.out_used);
        bytes += c.in_used;
        size -= c.in_used;
        if (c.why != stop::incomplete) continue;  // finished, or more to come into a fresh buffer
        if (size == 1) {
            carried_lead = bytes[0];
            carrying = true;
            return;
        }
        sink("?", 1);  // no longer GBK character is ever incomplete: the byte stands alone
        ++bytes;
        --size;
    }
}

std::size_t utf8_to_gbk(const char* in, std::size_t size, char* out, std::size_t room) {
    std::size_t written = 0;
    while (size > 0 && written < room) {
        conversion c = convert_by_table(direction::utf8_to_gbk, utf8_to_gbk_converter, in, size, out + written,
                                        room - written, bad_utf8_width);
        in += c.in_used;
        size -= c.in_used;
        written += c.out_used;
        if (c.why == stop::out_full) break;
        if (c.why == stop::incomplete) {
            for (; size > 0 && written < room; --size) out[written++] = '?';  // a character cut off at the end
        }
    }
    return written;
}

// --- wide characters -----------------------------------------------------------------------------------------

bool open_wide_conversion() { return wide_from_utf8.open() && wide_from_gbk.open() && gbk_from_wide.open(); }

bool wide_character_of(const char* bytes, std::size_t size, bool utf8, wchar_t& character) {
    wchar_t wide[2];
    std::size_t used = 0;
    if (!convert_one(utf8 ? wide_from_utf8 : wide_from_gbk, bytes, size, reinterpret_cast<char*>(wide), sizeof wide,
                     used) ||
        used != sizeof(wchar_t))
        return false;
    character = wide[0];
    return true;
}

std::size_t gbk_of_wide(wchar_t character, char (&out)[2]) {
    char gbk[4];
    std::size_t size = 0;
    if (!convert_one(gbk_from_wide, reinterpret_cast<const char*>(&character), sizeof character, gbk, sizeof gbk,
                     size) ||
        size == 0 || size > sizeof out)
        return 0;
    std::memcpy(out, gbk, size);
    return size;
}

std::size_t gbk_to_wide(const char* text, std::size_t size, wchar_t* out, std::size_t room) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < size && count < room) {
        std::size_t width = bad_gbk_width(text + at, size - at);
        std::size_t used = 0;
        wchar_t wide;
        if (!convert_one(wide_from_gbk, text + at, width, reinterpret_cast<char*>(&wide), sizeof wide, used) ||
            used != sizeof wide)
            wide = L'?';
        out[count++] = wide;
        at += width;
    }
    return count;
}
