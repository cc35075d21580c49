#include "store/text_charset.h"

#include <cerrno>
#include <iconv.h>

namespace {

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// Opened on first use and kept for the rest of the run.
class converter {
public:
    converter(const char* to, const char* from) : to_(to), from_(from) {}
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;
    ~converter() {
        if (cd_ != no_converter) ::iconv_close(cd_);
    }
    iconv_t get() {
        if (cd_ == no_converter) cd_ = ::iconv_open(to_, from_);
        if (cd_ != no_converter) ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start
        return cd_;
    }

private:
    const char* to_;
    const char* from_;
    iconv_t cd_ = no_converter;
};

converter utf8_to_gbk("GBK", "UTF-8");
converter gbk_to_utf8("UTF-8", "GBK");
converter utf8_to_utf32("UTF-32LE", "UTF-8");

// The character that the UTF-8 at `at` starts with, or 0 when it starts no valid character.
char32_t first_character(const char* at, std::size_t left) {
    iconv_t cd = utf8_to_utf32.get();
    if (cd == no_converter) return 0;
    unsigned char code[4];
    char* source = const_cast<char*>(at);
    char* target = reinterpret_cast<char*>(code);
    std::size_t target_left = sizeof code;
    ::iconv(cd, &source, &left, &target, &target_left);
    if (target_left != 0) return 0;
    return static_cast<char32_t>(code[0]) | static_cast<char32_t>(code[1]) << 8 |
           static_cast<char32_t>(code[2]) << 16 | static_cast<char32_t>(code[3]) << 24;
}

// Bytes of a sequence that is no GBK character, skipped as one: a lead byte and a trail byte that
// together name no character, or a single byte.
std::size_t bad_gbk_width(const char* at, std::size_t left) {
    unsigned char lead = static_cast<unsigned char>(at[0]);
    unsigned char trail = left >= 2 ? static_cast<unsigned char>(at[1]) : 0;
    return (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

}  // namespace

text_conversion gbk_from_utf8(std::string_view utf8, std::span<char> out) {
    text_conversion result;
    iconv_t cd = utf8_to_gbk.get();
    if (cd == no_converter) {
        result.fault = charset_fault::invalid_source;
        return result;
    }
    char* source = const_cast<char*>(utf8.data());
    std::size_t source_left = utf8.size();
    char* target = out.data();
    std::size_t target_left = out.size();
    if (::iconv(cd, &source, &source_left, &target, &target_left) == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) {
            result.fault = charset_fault::no_room;
        } else {
            // EILSEQ names both a broken sequence and a character GBK lacks; EINVAL a cut-off last character.
            result.character = errno == EILSEQ ? first_character(source, source_left) : 0;
            result.fault = result.character != 0 ? charset_fault::unrepresentable : charset_fault::invalid_source;
        }
    }
    result.size = static_cast<std::size_t>(target - out.data());
    return result;
}

text_conversion utf8_from_gbk(std::string_view gbk, std::span<char> out, int* replaced) {
    text_conversion result;
    iconv_t cd = gbk_to_utf8.get();
    if (cd == no_converter) {
        result.fault = charset_fault::invalid_source;
        return result;
    }
    char* source = const_cast<char*>(gbk.data());
    std::size_t source_left = gbk.size();
    char* target = out.data();
    std::size_t target_left = out.size();
    while (source_left > 0) {
        if (::iconv(cd, &source, &source_left, &target, &target_left) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG || (replaced != nullptr && target_left == 0)) {
            result.fault = charset_fault::no_room;
            break;
        }
        if (replaced == nullptr) {
            result.fault = charset_fault::invalid_source;
            break;
        }
        std::size_t skip = bad_gbk_width(source, source_left);
        source += skip;
        source_left -= skip;
        *target++ = '?';
        --target_left;
        ++*replaced;
    }
    result.size = static_cast<std::size_t>(target - out.data());
    return result;
}

bool is_gbk_text(std::string_view gbk) {
    char scratch[256];
    while (!gbk.empty()) {
        // Each GBK byte takes at most 3 bytes of UTF-8; a piece never ends inside a two-byte character.
        constexpr std::size_t piece_most = sizeof scratch / 3 - 1;
        std::size_t piece = gbk.size() < piece_most ? gbk.size() : piece_most;
        std::size_t end = 0;
        while (end < piece) end += static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end > gbk.size()) end = gbk.size();
        if (utf8_from_gbk(gbk.substr(0, end), scratch).fault != charset_fault::none) return false;
        gbk.remove_prefix(end);
    }
    return true;
}
