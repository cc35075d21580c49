// The book table and the program-wide variables every operation shares.
//
// Slot 0 never holds a book; books stand in slots 1 to `count`, a slot is live when its flag3 is 1.
// `count` only grows during a run: load sets it, entry raises it.
#pragma once

#include "store/book_record.h"
#include "store/table_sizes.h"

// Each program links the table of its own size: the slots of `info` and `info1`.
extern const int table_slots;
inline int table_capacity() { return table_slots - 1; }  // the most books one run can hold

extern book_information info[];
extern book_information info1[];   // the sort's working table
extern int count;

// Scratch shared by the dialogues; no operation relies on a value another one left here.
extern int n;
extern char name[text_field_size];

// The live books in slots 1 to `count`.
int live_books();

// Moves the live books, in slot order, to slots 1 to k and empties the slots above them up to `count`,
// which becomes k. Returns k.
int keep_only_live_books();

// Puts every variable above back to its start value: all slots zero, every counter 0.
void clear_book_table();
