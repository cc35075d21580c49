// Modification: find a book by title, then change any of its six fields, one at a time.
#pragma once

// The modification dialogue over the book in slot `n`. True when it ends through its edit loop (the table
// is then to be written, also when the input ended inside it); false when the user gives up, or the input
// ends, before a book was found.
bool modify_book();

// The modification dialogue, then the table written with save(count) unless the user gave up.
void modify();
