// The menu keys that list and search, shared by the full program and its editions.
#pragma once

// Key '2': clears the screen, lists every live book, waits for a key.
void list_books();

// Key '3': clears the screen, asks for a title into `name`, shows the first live book with it, waits.
void search_by_title();

// Key '4': the same by author.
void search_by_author();
