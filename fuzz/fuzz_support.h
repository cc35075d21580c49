// What every fuzz target shares: a scratch working folder and a check that stops the run.
//
// Linked into every target, this also gives libFuzzer's start-up hook: the folders and files named on the
// command line become absolute paths, as the targets change their working directory. Crash inputs go to
// the starting folder unless -artifact_prefix says otherwise.
#pragma once

#include <initializer_list>

// Makes a fresh folder the working directory, once per process (on a memory file system where there
// is one, as the targets save thousands of times); it is removed when the process ends.
void enter_scratch_folder();

// Removes every file of the working folder, so that each input starts with no data file.
void empty_scratch_folder();

// True when the working folder holds no file but those named (a save's temporary file left behind, say).
bool folder_holds_only(std::initializer_list<const char*> names);

// A broken expectation: says which and aborts, which the fuzzer reports as a crash with its input.
[[noreturn]] void fail(const char* what);

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}
