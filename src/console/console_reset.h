// Forgets unwritten output, pending input and the end-of-input mark, so that one process can run
// session after session (the scripted tests and the fuzz targets do).
#pragma once

void console_reset();
