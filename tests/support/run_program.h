// Runs a built program the way a user would from a shell, with piped input, and captures what it writes.
#pragma once

#include <filesystem>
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

// The same, with command-line arguments after the program's name.
program_run run_program(const std::string& program, const std::vector<std::string>& arguments, std::string_view input,
                        const std::string& folder, const std::vector<std::string>& environment = {"LC_ALL=C"},
                        int timeout_seconds = 60);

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

// A scratch folder made the current folder while it lives; the folder before is current again after.
class current_scratch_folder : public scratch_folder {
public:
    current_scratch_folder();
    ~current_scratch_folder();

private:
    std::filesystem::path previous_;
};

std::string read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);

// A built program run step by step: what is typed goes in piece by piece, and the test can wait for the
// screen to show something before it looks at the files or types on.
class program_in_progress {
public:
    program_in_progress(const std::string& program, const std::string& folder,
                        const std::vector<std::string>& environment = {"LC_ALL=C"});
    ~program_in_progress();
    program_in_progress(const program_in_progress&) = delete;
    program_in_progress& operator=(const program_in_progress&) = delete;

    void type(std::string_view input);
    // Waits until the output holds `text` `times` times in all; false when it does not within the time.
    bool wait_for(std::string_view text, int times = 1, int timeout_seconds = 30);
    // Ends the input and waits for the program to end; its exit status.
    int finish();
    // Sends the signal, then as finish: the exit status (128 + the signal when it ended the program).
    int end_by(int signal_number);
    // Stops reading what the program writes, as a reader that has gone: its next write fails (EPIPE).
    void close_output();
    const std::string& output() const { return output_; }

private:
    void read_available(int wait_ms);
    int pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    std::string output_;
};
