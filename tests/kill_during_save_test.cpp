// A save killed at any moment leaves the data file whole: byte for byte the content before that save or
// the content it was writing, and nothing a later start would take for data.
#include "support/book_generations.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// <chrono> cannot be used here: its texts have no GBK form.
long now_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000L + now.tv_nsec / 1000;
}

void sleep_us(long microseconds) {
    timespec wait{microseconds / 1000000, (microseconds % 1000000) * 1000};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

const std::string saver = SAVE_LOOP_PROGRAM;

struct started {
    pid_t pid;
    int reports;  // the read end of the saver's standard output
};

// Starts the saver in `folder`; saves < 0: it saves until killed.
started start_saver(const std::string& folder, long saves) {
    int out[2];
    if (pipe(out) != 0) return {-1, -1};
    std::string argument = std::to_string(saves);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(saver.c_str(), saver.c_str(), argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    return {pid, out[0]};
}

// Waits for the saver to end and reads its reports: the last generation it said was saved, or -1.
int finish(const started& run, int& status) {
    std::string reports;
    char buffer[4096];
    for (ssize_t got; (got = read(run.reports, buffer, sizeof buffer)) > 0;) reports.append(buffer, got);
    close(run.reports);
    waitpid(run.pid, &status, 0);
    std::size_t end = reports.rfind('\n');
    if (end == std::string::npos) return -1;
    std::size_t start = reports.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return std::stoi(reports.substr(start, end - start));
}

bool is_temporary_name(const std::string& name) {
    const std::string marker = "bookinformation.save-";
    return name.starts_with(marker) && name.size() == marker.size() + 6;
}

// The temporary files in the folder: what killed saves left.
std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (is_temporary_name(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    return names;
}

// Every file of the folder but the data file, its lock file and the saves' temporary files.
std::vector<std::string> strangers(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name != "bookinformation" && name != "bookinformation.lock" && !is_temporary_name(name))
            names.push_back(name);
    }
    return names;
}

TEST(KillDuringSave, TheDataFileIsAlwaysTheOldOrTheNewContent) {
    scratch_folder folder;
    const std::string data_file = folder.file("bookinformation");

    // How long twenty saves take, start included: the kills fall anywhere in such a stretch.
    long began = now_us();
    int status = 0;
    int on_disk = finish(start_saver(folder.path(), 20), status);
    long window = now_us() - began;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(on_disk, 20);
    ASSERT_TRUE(read_file_bytes(data_file) == generation_file(20));

    unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, window);
    constexpr int kills = 250;
    int killed_mid_save = 0;  // a temporary file was left: the kill fell between its creation and the rename
    int new_content = 0;      // the file held the save in progress, whose report the kill cut off
    for (int kill_number = 0; kill_number < kills; ++kill_number) {
        started run = start_saver(folder.path(), -1);
        ASSERT_GT(run.pid, 0);
        sleep_us(moment(random));
        kill(run.pid, SIGKILL);
        int reported = finish(run, status);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver ended by itself (status " << status << "): it found no whole data file; seed " << seed;
        int previous = reported < 0 ? on_disk : reported;
        std::string content = read_file_bytes(data_file);
        if (content == generation_file(previous + 1)) {
            on_disk = previous + 1;
            ++new_content;
        } else {
            ASSERT_TRUE(content == generation_file(previous))
                << "kill " << kill_number << ": the data file (" << content.size()
                << " bytes) is neither generation " << previous << " nor the next; seed " << seed;
            on_disk = previous;
        }
        // Each start clears what the kill before it left, so there is never more than one.
        std::vector<std::string> left = temporaries(folder.path());
        ASSERT_LE(left.size(), 1u) << "kill " << kill_number << ": the temporary files of earlier kills stayed";
        if (!left.empty()) ++killed_mid_save;
        ASSERT_TRUE(strangers(folder.path()).empty()) << "kill " << kill_number << " left " << strangers(folder.path())[0];
    }
    std::printf("%d kills (seed %u): %d left a temporary file, %d fell after a rename and before its report\n", kills,
                seed, killed_mid_save, new_content);
    EXPECT_GT(killed_mid_save, 0) << "no kill fell inside a save";

    // A later start reads only the data file, whatever temporary file a kill left, and removes that file.
    int last = finish(start_saver(folder.path(), 1), status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last start found no whole data file";
    EXPECT_EQ(last, on_disk + 1);
    EXPECT_TRUE(read_file_bytes(data_file) == generation_file(on_disk + 1));
    EXPECT_TRUE(temporaries(folder.path()).empty());
}

}  // namespace
