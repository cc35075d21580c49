/*
 * Runs programs in child processes over pipes, either in one go with all input known or step by
 * step while a test types and waits. Both ways start the child through start_child and turn its
 * wait status into a single number. The scratch folders give a run files of its own and clean up
 * in their destructors.
 */
#include "support/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts `program` in `folder` with only the given environment, its standard input, output and errors on
// the given descriptors; the parent's ends of the pipes are closed in the child.
pid_t start_child(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                  const std::vector<std::string>& environment, int input, int output, int errors,
                  std::initializer_list<int> parent_ends) {
    // A sanitized build runs its programs under the same sanitizer settings as the tests, and a coverage
    // build writes their counts where the tests write theirs.
    std::vector<std::string> child_environment = environment;
    // The child gets a replaced environment, not an inherited one, so these settings reach it only
    // by being copied; one that is not set here stays unset there.
    for (const char* setting : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "GCOV_PREFIX", "GCOV_PREFIX_STRIP"})
        if (const char* value = std::getenv(setting)) child_environment.push_back(std::string(setting) + "=" + value);
    pid_t child = fork();
    if (child != 0) {
        // The parent must drop its copies of the child's ends: while it held a write end of an
        // output pipe, reading that pipe would never reach the end. The tests spare its own
        // standard streams, as when errors is STDERR_FILENO.
        if (input != STDIN_FILENO) close(input);
        if (output != STDOUT_FILENO) close(output);
        if (errors != STDERR_FILENO) close(errors);
        return child;
    }
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // A child that kept the write end of its own input pipe would never see the end of its input.
    for (int fd : parent_ends) close(fd);
    for (int fd : {input, output, errors})
        if (fd > STDERR_FILENO) close(fd);
    // From here a relative program path counts from this folder. The codes follow the shell: 126
    // when the folder cannot be entered, 127 when the program cannot be started. _exit leaves out
    // the exit handlers and unwritten stdio buffers copied from the test process.
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : child_environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

}  // namespace

program_run run_program(const std::string& program, std::string_view input, const std::string& folder,
                        const std::vector<std::string>& environment, int timeout_seconds) {
    return run_program(program, {}, input, folder, environment, timeout_seconds);
}

program_run run_program(const std::string& program, const std::vector<std::string>& arguments, std::string_view input,
                        const std::string& folder, const std::vector<std::string>& environment, int timeout_seconds) {
    int to_child[2], from_child[2], errors_from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(errors_from_child) != 0) return {};
    pid_t child = start_child(program, arguments, folder, environment, to_child[0], from_child[1], errors_from_child[1],
                              {to_child[1], from_child[0], errors_from_child[0]});
    // A write now takes only what fits. A blocking one could stall for good, with the child
    // waiting for its output to be read while the parent waits for room in the input pipe.
    fcntl(to_child[1], F_SETFL, O_NONBLOCK);
    // Writing to a child that no longer reads would otherwise kill the test process; ignored, the
    // signal becomes an EPIPE error from write. The setting is process-wide and outlasts this
    // call.
    std::signal(SIGPIPE, SIG_IGN);

    program_run run;
    std::size_t written = 0;
    bool input_open = true;
    // With nothing to write, the pipe is closed at once, so the child's first read finds the end
    // of input.
    if (input.empty()) {
        close(to_child[1]);
        input_open = false;
    }
    bool out_open = true, err_open = true;
    time_t deadline = time(nullptr) + timeout_seconds;
    // Only the two outputs keep the loop going; input the child has not taken by the time both are
    // closed is dropped.
    while (out_open || err_open) {
        pollfd fds[3];
        int count = 0;
        int out_index = -1, err_index = -1, in_index = -1;
        // A descriptor's place depends on which others are still open, so it is noted: with output
        // closed, errors stand at 0 and input at 1.
        if (out_open) { out_index = count; fds[count++] = {from_child[0], POLLIN, 0}; }
        if (err_open) { err_index = count; fds[count++] = {errors_from_child[0], POLLIN, 0}; }
        if (input_open) { in_index = count; fds[count++] = {to_child[1], POLLOUT, 0}; }
        // The wait is at most a second, so the deadline is looked at even when the child is
        // silent. After an interrupted poll the revents are still 0 and the round does nothing.
        int ready = poll(fds, count, 1000);
        if (ready < 0 && errno != EINTR) break;
        if (time(nullptr) > deadline) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[65536];
        // A hang-up can come without data; the read then returns 0, which marks the end of this
        // output.
        if (out_index >= 0 && (fds[out_index].revents & (POLLIN | POLLHUP))) {
            ssize_t got = read(from_child[0], buffer, sizeof buffer);
            if (got > 0) run.output.append(buffer, static_cast<std::size_t>(got));
            else out_open = false;
        }
        if (err_index >= 0 && (fds[err_index].revents & (POLLIN | POLLHUP))) {
            ssize_t got = read(errors_from_child[0], buffer, sizeof buffer);
            if (got > 0) run.errors.append(buffer, static_cast<std::size_t>(got));
            else err_open = false;
        }
        if (in_index >= 0 && (fds[in_index].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(to_child[1], input.data() + written, input.size() - written);
            if (put > 0) written += static_cast<std::size_t>(put);
            // A full pipe is tried again in a later round. On another error the rest counts as
            // written, which closes the pipe below.
            if (put < 0 && errno != EAGAIN) written = input.size();
            if (written == input.size()) {
                close(to_child[1]);
                input_open = false;
            }
        }
    }
    if (input_open) close(to_child[1]);
    close(from_child[0]);
    close(errors_from_child[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed at the deadline gives 128 + 9 = 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A sanitizer report from the program fails the test that ran it, whatever that test looks at.
    if (run.errors.find("Sanitizer") != std::string::npos || run.errors.find("runtime error:") != std::string::npos) {
        std::fprintf(stderr, "%s: sanitizer report\n%s", program.c_str(), run.errors.c_str());
        std::abort();
    }
    return run;
}

scratch_folder::scratch_folder() {
    // mkdtemp writes the unique name over the six X's in place, so it needs this modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made != nullptr ? made : pattern;
}

scratch_folder::~scratch_folder() {
    std::error_code ignored;
    // A test may have taken rights off the folder, and without them its contents could not be
    // removed. Errors go into a code because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

current_scratch_folder::current_scratch_folder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
}

// Runs before the base destructor, so the folder is no longer the current one when it is removed.
current_scratch_folder::~current_scratch_folder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

program_in_progress::program_in_progress(const std::string& program, const std::string& folder,
                                         const std::vector<std::string>& environment) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    // Errors are not captured here; they go to the test's own standard error.
    pid_ = start_child(program, {}, folder, environment, to_child[0], from_child[1], STDERR_FILENO,
                       {to_child[1], from_child[0]});
    input_ = to_child[1];
    output_fd_ = from_child[0];
    std::signal(SIGPIPE, SIG_IGN);
}

program_in_progress::~program_in_progress() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
}

void program_in_progress::type(std::string_view input) {
    while (!input.empty() && input_ >= 0) {
        ssize_t put = write(input_, input.data(), input.size());
        if (put <= 0) break;
        input.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Does at most one read, waiting up to wait_ms for it. At the end of the output it sets output_fd_
// to -1, which wait_for and finish take as the sign to stop reading.
void program_in_progress::read_available(int wait_ms) {
    if (output_fd_ < 0) return;
    pollfd ready{output_fd_, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) <= 0) return;
    char buffer[65536];
    ssize_t got = read(output_fd_, buffer, sizeof buffer);
    if (got > 0) output_.append(buffer, static_cast<std::size_t>(got));
    else {
        close(output_fd_);
        output_fd_ = -1;
    }
}

bool program_in_progress::wait_for(std::string_view text, int times, int timeout_seconds) {
    auto found = [&] {
        int seen = 0;
        // Matches do not overlap: "aa" is found once in "aaa".
        for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size()))
            ++seen;
        return seen >= times;
    };
    time_t deadline = time(nullptr) + timeout_seconds;
    while (!found()) {
        // Once the output has ended no more text can come, so there is no point in waiting for the
        // deadline.
        if (time(nullptr) > deadline || output_fd_ < 0) return found();
        read_available(100);
    }
    return true;
}

void program_in_progress::close_output() {
    if (output_fd_ < 0) return;
    close(output_fd_);
    output_fd_ = -1;
}

int program_in_progress::end_by(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);
    return finish();
}

// The order matters: closing the input lets a program waiting for it go on, and reading the output
// to its end keeps it from blocking on a full pipe before it can exit. Only then is it waited for.
int program_in_progress::finish() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    time_t deadline = time(nullptr) + 60;
    while (output_fd_ >= 0) {
        if (time(nullptr) > deadline) kill(pid_, SIGKILL);
        read_available(1000);
    }
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    // Marks the child as waited for, so the destructor does not signal a process number the system
    // may have given to another.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
