// GBK and UTF-16 text for the checks, converted by the platform (code page 936).
#pragma once

#include <string>

std::string gbk(const std::wstring& text);
std::wstring wide(const std::string& gbk_text);
