// Runs a built program the way a user would from a shell, with piped input, and captures what it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct program_run {
    int status = -1;      // exit status, or 128 + signal number
    std::string output;   // standard output
    std::string errors;   // standard error
};

// Runs `program` in `folder` with `input` on standard input and only the given environment
// (e.g. {"LC_ALL=C"}). A program still running after `timeout_seconds` is killed.
program_run run_program(const std::string& program, std::string_view input, const std::string& folder,
                        const std::vector<std::string>& environment = {"LC_ALL=C"}, int timeout_seconds = 60);

// A fresh empty folder, removed with everything in it at the end of the test.
class scratch_folder {
public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);
