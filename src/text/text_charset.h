// Whole texts between GBK and UTF-8, strictly, for files that other programs read and write: a text either
// converts whole or the conversion says why not. The catalogue itself always holds GBK.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

enum class charset_fault {
    none,
    invalid_source,   // the bytes are no text in the source character set
    unrepresentable,  // a character has no form in the target character set
    no_room,          // the converted text does not fit the output
};

struct text_conversion {
    std::size_t size = 0;  // bytes written to the output
    charset_fault fault = charset_fault::none;
    char32_t character = 0;  // unrepresentable: the character without a form in the target
};

// UTF-8 to GBK. GBK is never longer than the UTF-8 it comes from.
text_conversion gbk_from_utf8(std::string_view utf8, std::span<char> out);

// GBK to UTF-8, at most 3 bytes for each GBK byte. With `replaced` given, each byte sequence that is no GBK
// becomes '?' and is counted there instead of ending the conversion.
text_conversion utf8_from_gbk(std::string_view gbk, std::span<char> out, int* replaced = nullptr);

// True when the bytes are GBK text throughout.
bool is_gbk_text(std::string_view gbk);
