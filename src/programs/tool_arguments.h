// The tools' command-line arguments as the whole-file layer takes file names: the bytes the shell passed
// on POSIX; on Windows the wide command line as UTF-8, so a name in any script arrives whole (the narrow
// arguments would hold only what the system's code page can).
#pragma once

// The arguments to use in place of argv; on Windows `argc` may change with them. Called once, at the start.
#ifdef _WIN32
char** tool_arguments(int& argc, char** argv);
#else
inline char** tool_arguments(int&, char** argv) { return argv; }
#endif
