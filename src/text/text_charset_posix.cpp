#include "text/text_charset.h"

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

// One conversion of a whole text: where it stands in the source and in the output.
struct iconv_pass {
    iconv_pass(std::string_view in, std::span<char> out)
        : source(const_cast<char*>(in.data())), source_left(in.size()), start(out.data()), target(out.data()),
          target_left(out.size()) {}

    // True when the rest of the source converted whole.
    bool run(iconv_t cd) {
        return ::iconv(cd, &source, &source_left, &target, &target_left) != static_cast<std::size_t>(-1);
    }

    text_conversion result(charset_fault fault) const {
        text_conversion done;
        done.size = static_cast<std::size_t>(target - start);
        done.fault = fault;
        return done;
    }

    char* source;
    std::size_t source_left;
    char* start;
    char* target;
    std::size_t target_left;
};

// Bytes of a sequence that is no GBK character, skipped as one: a lead byte and a trail byte that
// together name no character, or a single byte.
std::size_t bad_gbk_width(const char* at, std::size_t left) {
    unsigned char lead = static_cast<unsigned char>(at[0]);
    unsigned char trail = left >= 2 ? static_cast<unsigned char>(at[1]) : 0;
    return (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

}  // namespace

text_conversion gbk_from_utf8(std::string_view utf8, std::span<char> out) {
    iconv_pass pass(utf8, out);
    iconv_t cd = utf8_to_gbk.get();
    if (cd == no_converter) return pass.result(charset_fault::invalid_source);
    if (pass.run(cd)) return pass.result(charset_fault::none);
    if (errno == E2BIG) return pass.result(charset_fault::no_room);
    // EILSEQ names both a broken sequence and a character GBK lacks; EINVAL a cut-off last character.
    char32_t character = errno == EILSEQ ? first_character(pass.source, pass.source_left) : 0;
    text_conversion result = pass.result(character != 0 ? charset_fault::unrepresentable : charset_fault::invalid_source);
    result.character = character;
    return result;
}

text_conversion utf8_from_gbk(std::string_view gbk, std::span<char> out, int* replaced) {
    iconv_pass pass(gbk, out);
    iconv_t cd = gbk_to_utf8.get();
    if (cd == no_converter) return pass.result(charset_fault::invalid_source);
    while (pass.source_left > 0) {
        if (pass.run(cd)) break;
        if (errno == E2BIG || (replaced != nullptr && pass.target_left == 0)) return pass.result(charset_fault::no_room);
        if (replaced == nullptr) return pass.result(charset_fault::invalid_source);
        std::size_t skip = bad_gbk_width(pass.source, pass.source_left);
        pass.source += skip;
        pass.source_left -= skip;
        *pass.target++ = '?';
        --pass.target_left;
        ++*replaced;
    }
    return pass.result(charset_fault::none);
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
