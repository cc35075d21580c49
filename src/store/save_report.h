// What a save that failed tells the user: one line with the reason; the books stay in memory.
#pragma once

#include "store/whole_file.h"

void report_failed_save(file_error error);

// Why a write failed, in a few words.
const char* file_error_text(file_error error);
