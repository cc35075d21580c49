// What the Windows console layer hands the system besides the platform interface.
#pragma once

#include <windows.h>

namespace windows_console {

// The console control handler the layer installs: the system calls it on a thread of its own for Ctrl+C,
// Ctrl+Break, a closed window, a logoff and a shutdown (a check calls it so for the events it cannot send).
BOOL WINAPI control_handler(DWORD type);

}  // namespace windows_console
