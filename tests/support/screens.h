// What a whole run of a program showed, cut into screens, and the screens a listing must give.
#pragma once

#include "support/books.h"

#include <string>
#include <vector>

// What stood between two clears (a form feed each, off a terminal): [0] before the first clear, [1] the
// first screen, and so on.
std::vector<std::string> screens(const std::string& output);

// The screen of key '2': every book's display block, then the pause.
std::string listing(const std::vector<book>& books);

// The prototype's listing: one more empty line after each block.
std::string prototype_listing(const std::vector<book>& books);
