#include "text/charset_posix.h"

#include "text/gbk.h"

#include <cerrno>
#include <iconv.h>

namespace {

iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);
iconv_t to_gbk = reinterpret_cast<iconv_t>(-1);

enum class stop { finished, out_full, incomplete };

struct conversion {
    std::size_t in_used;
    std::size_t out_used;
    stop why;
};

// Converts what fits of [in, in + size) into out[0, room). A character that has no form in the target
// becomes '?', written only where there is room for it: with the buffer full the bad character waits,
// like any other, for the next call. An incomplete character at the end is left unused.
conversion convert(iconv_t cd, const char* in, std::size_t size, char* out, std::size_t room,
                   std::size_t (*bad_width)(const char*, std::size_t)) {
    char* source = const_cast<char*>(in);
    std::size_t source_left = size;
    char* target = out;
    std::size_t target_left = room;
    stop why = stop::finished;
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
        if (target_left == 0) {  // a bad character just behind the last one that fitted
            why = stop::out_full;
            break;
        }
        std::size_t skip = bad_width(source, source_left);
        source += skip;
        source_left -= skip;
        *target++ = '?';
        --target_left;
    }
    return {size - source_left, room - target_left, why};
}

// An unknown two-byte code is one character; a lead byte without a trail byte is one byte alone, so the
// line end or letter behind it survives.
std::size_t bad_gbk_width(const char* at, std::size_t left) {
    bool pair = left >= 2 && is_gbk_lead(static_cast<unsigned char>(at[0])) &&
                is_gbk_trail(static_cast<unsigned char>(at[1]));
    return pair ? 2 : 1;
}

// A whole character without a GBK form is one '?'; a broken sequence gives one '?' per byte.
std::size_t bad_utf8_width(const char* at, std::size_t left) {
    int follow = utf8_continuations(static_cast<unsigned char>(at[0]));
    if (follow <= 0 || static_cast<std::size_t>(follow) >= left) return 1;
    for (int k = 1; k <= follow; ++k)
        if ((static_cast<unsigned char>(at[k]) & 0xC0) != 0x80) return 1;
    return static_cast<std::size_t>(follow) + 1;
}

// A GBK lead byte left over at the end of the last piece, completed by the next one.
char carried_lead;
bool carrying;

}  // namespace

int utf8_continuations(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

bool utf8_piece_takes(unsigned char byte, int& follow, std::size_t length, std::size_t limit) {
    if (follow > 0 && (byte & 0xC0) == 0x80) {
        --follow;  // its room was kept when the character began
        return true;
    }
    int continuations = utf8_continuations(byte);
    if (continuations < 0) continuations = 0;  // a byte alone
    if (length + 1 + static_cast<std::size_t>(continuations) > limit) return false;
    follow = continuations;
    return true;
}

bool open_utf8_conversion() {
    if (to_utf8 == reinterpret_cast<iconv_t>(-1)) to_utf8 = ::iconv_open("UTF-8", "GBK");
    if (to_gbk == reinterpret_cast<iconv_t>(-1)) to_gbk = ::iconv_open("GBK", "UTF-8");
    return to_utf8 != reinterpret_cast<iconv_t>(-1) && to_gbk != reinterpret_cast<iconv_t>(-1);
}

void gbk_to_utf8(const char* bytes, std::size_t size, void (*sink)(const char*, std::size_t)) {
    char converted[4096];
    if (carrying && size > 0) {
        char pair[2] = {carried_lead, bytes[0]};
        conversion c = convert(to_utf8, pair, 2, converted, sizeof converted, bad_gbk_width);
        if (c.out_used > 0) sink(converted, c.out_used);
        carrying = false;
        if (c.in_used == 2) {  // otherwise the lead stood alone ('?' written) and the byte starts afresh
            ++bytes;
            --size;
        }
    }
    while (size > 0) {
        conversion c = convert(to_utf8, bytes, size, converted, sizeof converted, bad_gbk_width);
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
        conversion c = convert(to_gbk, in, size, out + written, room - written, bad_utf8_width);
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

// --- the line editor's wide characters ------------------------------------------------------------------

namespace {

iconv_t wide_from_utf8 = reinterpret_cast<iconv_t>(-1);
iconv_t wide_from_gbk = reinterpret_cast<iconv_t>(-1);
iconv_t gbk_from_wide = reinterpret_cast<iconv_t>(-1);

bool is_open(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

// Converts exactly one whole character; false when `in` is not one.
bool convert_one(iconv_t cd, const char* in, std::size_t size, char* out, std::size_t out_room, std::size_t& out_used) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in);
    std::size_t source_left = size;
    char* target = out;
    std::size_t target_left = out_room;
    if (::iconv(cd, &source, &source_left, &target, &target_left) == static_cast<std::size_t>(-1)) return false;
    out_used = out_room - target_left;
    return source_left == 0;
}

}  // namespace

bool open_wide_conversion() {
    if (!is_open(wide_from_utf8)) wide_from_utf8 = ::iconv_open("WCHAR_T", "UTF-8");
    if (!is_open(wide_from_gbk)) wide_from_gbk = ::iconv_open("WCHAR_T", "GBK");
    if (!is_open(gbk_from_wide)) gbk_from_wide = ::iconv_open("GBK", "WCHAR_T");
    return is_open(wide_from_utf8) && is_open(wide_from_gbk) && is_open(gbk_from_wide);
}

bool typed_character(const char* bytes, std::size_t size, bool utf8, wchar_t& character) {
    wchar_t wide[2];
    std::size_t used = 0;
    if (!convert_one(utf8 ? wide_from_utf8 : wide_from_gbk, bytes, size, reinterpret_cast<char*>(wide), sizeof wide,
                     used) ||
        used != sizeof(wchar_t))
        return false;
    char gbk[4];
    std::size_t gbk_size = 0;
    if (!convert_one(gbk_from_wide, reinterpret_cast<const char*>(wide), sizeof(wchar_t), gbk, sizeof gbk, gbk_size))
        return false;
    character = wide[0];
    return true;
}

std::size_t wide_to_gbk(const wchar_t* text, std::size_t length, char* out, std::size_t room) {
    std::size_t written = 0;
    for (std::size_t k = 0; k < length; ++k) {
        char gbk[4];
        std::size_t size = 0;
        if (!convert_one(gbk_from_wide, reinterpret_cast<const char*>(text + k), sizeof(wchar_t), gbk, sizeof gbk,
                         size)) {
            gbk[0] = '?';
            size = 1;
        }
        if (written + size > room) break;
        for (std::size_t b = 0; b < size; ++b) out[written++] = gbk[b];
    }
    return written;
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
