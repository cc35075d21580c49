/*
 * Converts between UTF-16 and code page 936 with the Windows API, sizing each buffer for the worst
 * case and then trimming it.
 */
#include "gbk_text.h"

#include <windows.h>

std::string gbk(const std::wstring& text) {
    std::string bytes(text.size() * 2 + 1, '\0');
    int length = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    // The call returns 0 on failure, and an empty text counts as one, so both give an empty
    // string.
    bytes.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return bytes;
}

std::wstring wide(const std::string& gbk_text) {
    std::wstring text(gbk_text.size() + 1, L'\0');
    int length = MultiByteToWideChar(936, 0, gbk_text.data(), static_cast<int>(gbk_text.size()), text.data(),
                                     static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}
