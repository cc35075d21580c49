// The console's control handler called as the system calls it, on a thread of its own, for the events
// wine's console cannot send (a closed window) and for Ctrl+C: the program's last words are said in its own
// flow, at the wait the event cut short, and the process ends as Ctrl+C ends a console program, while the
// handler has not yet returned (the system ends the process once it returns).
//
// ending_check.exe <close|ctrl-c> <folder for the marks>: marks "said" when the last words ran, "returned"
// when the handler returned, "woke" when the wait ended without the process ending.
#include "console/console.h"
#include "console/terminal/terminal_windows.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring folder;
DWORD event_type = CTRL_CLOSE_EVENT;

void mark(const wchar_t* name) {
    std::wstring path = folder + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

DWORD WINAPI as_the_system(void*) {
    Sleep(1000);  // the program is in its wait by then
    BOOL handled = windows_console::control_handler(event_type);
    mark(handled ? L"returned-true" : L"returned");
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) return 2;
    event_type = std::wcscmp(arguments[1], L"close") == 0 ? CTRL_CLOSE_EVENT : CTRL_C_EVENT;
    folder = arguments[2];

    console_start();
    console_on_ending([] {
        mark(L"said");
        out_puts("程序结束前已保存 1 本图书。");
    });
    out_puts("等待中");
    HANDLE thread = CreateThread(nullptr, 0, as_the_system, nullptr, 0, nullptr);
    if (thread == nullptr) return 2;
    sleep_ms(30000);  // the wait the event cuts short; it never returns when the ending is served
    mark(L"woke");
    return 3;
}
