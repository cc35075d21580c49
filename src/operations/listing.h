// The listing of the book table.
#pragma once

#include "operations/record_display.h"

// Prints the block of every live book in slots 1 to `slots` (never past `count`), in slot order.
void show(int slots);
