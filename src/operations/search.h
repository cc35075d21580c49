// Looking up one live book by its exact title or its exact author.
#pragma once

// Each scans slots 1 to `count` for the first live book whose field equals the key byte for byte, prints
// its display block and returns its slot; otherwise prints "没有找到该书籍" and returns 0.
int find_bookname(const char* title);
int find_bookauthor(const char* author);
