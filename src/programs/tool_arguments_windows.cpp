#include "programs/tool_arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace {

// A command line holds at most 32767 wide characters; each becomes at most 3 bytes of UTF-8 (a surrogate
// pair, two of them, 4), and every argument takes a character or a blank besides its terminating zero.
constexpr int command_line_most = 32768;
char argument_bytes[command_line_most * 3 + command_line_most];
char* argument_list[command_line_most / 2 + 2];

}  // namespace

char** tool_arguments(int& argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argv;
    std::size_t used = 0;
    int taken = 0;
    for (; taken < count && taken < command_line_most / 2; ++taken) {
        int room = static_cast<int>(sizeof argument_bytes - used);
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[taken], -1, argument_bytes + used, room, nullptr, nullptr);
        if (size <= 0) break;
        argument_list[taken] = argument_bytes + used;
        used += static_cast<std::size_t>(size);
    }
    LocalFree(wide);
    if (taken < count) return argv;  // cannot happen within the limits above; the narrow ones then
    argument_list[taken] = nullptr;
    argc = taken;
    return argument_list;
}
