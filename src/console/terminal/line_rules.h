// What a line typed at a terminal may hold, by what the read that takes it is for (platform::line_rule):
// the line editor asks before it takes a key and before it lets Enter end the line.
#pragma once

#include "console/platform.h"
#include "text/gbk.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class key_verdict { take, drop, refuse };

// A character key (or a tab, which never goes into a line) for a line that holds `line_bytes` GBK bytes:
// a text field refuses a blank and a character its bytes cannot hold; a text or a number field refuses a
// tab, which a line for no field drops unnoticed.
key_verdict judge_key(const platform::line_rule& rule, wchar_t key, std::size_t line_bytes);

// Whether Enter may end `line`: not when a number field holds a number with more than blanks behind it
// (a line without a number ends, for the dialogue to answer), nor when a text field holds a blank or more
// than its bytes (a line brought back from the history).
bool line_may_end(const platform::line_rule& rule, std::wstring_view line);

// Which history a line typed at a terminal joins, so that the up and down keys walk only the lines typed
// earlier in this run at prompts of the same kind: the texts of one field (prompts completed from the same
// source, such as every title prompt) or the numbers of one kind. Equal keys, one history.
std::uintptr_t history_kind(const platform::line_rule& rule);
