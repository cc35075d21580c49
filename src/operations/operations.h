// The book operations: the dialogues behind the menu keys, over the program-wide table of store/.
//
// Names: a menu entry point keeps the design's name (`record`, `Delete_list`, `modify`, `sort`) and ends
// by writing the data file. The same dialogue with `_without_saving` after its name changes the table
// alone and leaves the writing to its caller: the editions that save from their menu loops, or never.
#pragma once

// --- entry -------------------------------------------------------------------------------------------------

// The count into `n`, then each book into the next slot behind `count`, marked live, `count` raised by one
// for each whole book. A book cut off by the end of input is dropped.
void record_without_saving();
void record();

// --- listing and search ------------------------------------------------------------------------------------

// Prints the block of every live book in slots 1 to `slots` (never past `count`), in slot order.
void show(int slots);

// Each scans slots 1 to `count` for the first live book whose field equals the key byte for byte, prints
// its display block and returns its slot; otherwise prints "没有找到该书籍" and returns 0.
int find_bookname(const char* title);
int find_bookauthor(const char* author);

// The menu keys that only look: '2' clears the screen, lists every live book and waits for a key; '3'
// clears the screen, asks for a title into `name`, shows the first live book with it and waits; '4' the
// same by author.
void list_books();
void search_by_title();
void search_by_author();

// --- sorting by class number -------------------------------------------------------------------------------

// Gathers the live books of slots 1 to `slots` (never past `count`) and puts them back in slots 1 to live
// in ascending class-number order, equal numbers in their old slot order, each with flag3 1; every other
// slot up to `count` keeps its bytes with flag3 0. `count` stays. Returns live, the number of live books.
int sort_without_saving(int slots);

// The sort, then save(live), then the sorted books listed on a cleared screen until a key is pressed.
void sort(int slots);

// --- deletion ----------------------------------------------------------------------------------------------

// Finds a book by title or author, asks to confirm, and gives a confirmed one flag3 0 in its slot; one
// book per cycle, `count` stays. Returns when the user types 0 at "输入0返回菜单", or when the input ends
// (what was confirmed stays deleted).
void Delete_list_without_saving();
void Delete_list();

// --- modification ------------------------------------------------------------------------------------------

// Finds a book by title (its slot into `n`), then changes any of its six fields, one at a time. True when
// it ends through its edit loop (the table is then to be written, also when the input ended inside it);
// false when the user gives up, or the input ends, before a book was found.
bool modify_without_saving();

// The modification, then save(count) unless the user gave up.
void modify();
