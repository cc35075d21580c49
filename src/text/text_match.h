// How a typed text finds the GBK texts it stands for when it is not their beginning: a part of the text,
// or Latin letters for the initials of its Chinese characters ("hlm" finds 红楼梦, "xyj" 西游记).
#pragma once

#include <string_view>

// True when `part` (not empty) stands in `text` from the start of one of its characters on.
bool text_contains(std::string_view text, std::string_view part);

// True when `letters` (only ASCII letters and digits, not empty) run along characters of `text` one after
// the other: each letter is an initial of a reading of its Chinese character, or that letter or digit
// itself (half or full width, case aside). Characters that are neither, such as punctuation, are passed
// over.
bool initials_match(std::string_view text, std::string_view letters);

// Either of the two.
bool text_matches(std::string_view text, std::string_view typed);
