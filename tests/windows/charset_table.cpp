// Every answer of the text converter as a table, one line a case: built for POSIX (over iconv) and for
// Windows (over the code page), so that comparing the two tables shows any text the two builds would
// read or store differently. The table goes to the file named by the one argument.
#include "text/charset.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::FILE* table;

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text.empty() ? "-" : text;
}

const char* fault_name(charset_fault fault) {
    switch (fault) {
    case charset_fault::none: return "ok";
    case charset_fault::invalid_source: return "invalid";
    case charset_fault::unrepresentable: return "unrepresentable";
    case charset_fault::no_room: return "no-room";
    }
    return "?";
}

void line(const std::string& text) { std::fputs((text + "\n").c_str(), table); }

// GBK bytes read strictly, read replacing, tested whole, and as wide characters.
void from_gbk(std::string_view gbk) {
    char out[64];
    text_conversion strict = utf8_from_gbk(gbk, out);
    std::string text = "gbk " + hex(gbk) + " strict " + fault_name(strict.fault) + " " + hex({out, strict.size});
    int replaced = 0;
    text_conversion replacing = utf8_from_gbk(gbk, out, &replaced);
    text += std::string(" replacing ") + fault_name(replacing.fault) + " " + hex({out, replacing.size}) + " " +
            std::to_string(replaced);
    text += is_gbk_text(gbk) ? " text" : " not-text";
    wchar_t wide[8];
    std::size_t count = gbk_to_wide(gbk.data(), gbk.size(), wide, 8);
    for (std::size_t k = 0; k < count; ++k) text += " U+" + std::to_string(static_cast<unsigned long>(wide[k]));
    line(text);
}

// UTF-8 bytes to GBK strictly, with the character that had no form.
void from_utf8(std::string_view utf8) {
    char out[16];
    text_conversion c = gbk_from_utf8(utf8, out);
    line("utf8 " + hex(utf8) + " " + fault_name(c.fault) + " " + hex({out, c.size}) + " " +
         std::to_string(static_cast<unsigned long>(c.character)));
}

std::string utf8_of(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (table = std::fopen(argv[1], "wb")) == nullptr) return 2;
    if (!open_wide_conversion()) return 3;

    for (int byte = 0; byte < 256; ++byte) from_gbk(std::string(1, static_cast<char>(byte)));
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0; trail < 256; ++trail) from_gbk(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    // Texts: a bad pair and a lone lead among letters, a lead cut off at the end, a user-defined pair.
    for (std::string_view text : {"a\xA1\x40z", "a\x81\nb", "ab\xB0", "\xB0\xA1\xB0", "\xFFx\x80", "\xA1\x40\xAA\xA1"})
        from_gbk(text);

    for (char32_t code = 1; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        from_utf8(utf8_of(code));
        char gbk[2];
        std::size_t size = gbk_of_wide(static_cast<wchar_t>(code), gbk);
        wchar_t typed = 0;
        std::string bytes = utf8_of(code);
        bool takes = typed_character(bytes.data(), bytes.size(), true, typed);
        line("wide " + std::to_string(static_cast<unsigned long>(code)) + " " + hex({gbk, size}) +
             (takes ? " typed" : " refused"));
    }
    // Beyond the wide characters of Windows, and bytes that are no UTF-8: overlong, a surrogate, past
    // U+10FFFF, cut off, a continuation alone; then a character GBK lacks behind one it has.
    for (std::string_view text : {"\xF0\x9F\x98\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                  "\xE4\xB8", "\x80", "a\xE4\xB8\xAD\xED\x95\x9C", "\xE4\xB8\xAD\xE6\x96\x87"})
        from_utf8(text);
    std::string long_text(20, 'a');
    from_utf8(long_text);  // more than the output holds
    return std::fclose(table) == 0 ? 0 : 4;
}
