// Whole processes, as a user or a script runs them, against the sqlite3 shell on the same 999 rows in the
// same run: start, list and end (ostrel: key 2, a key for the pause, key 8), and that listing's floor, a
// process that does no more than its input and output; vandrel-csv export into a pipe against
// `sqlite3 -csv`; and the resident memory at the menu against the sqlite3 shell's at its prompt. Each round
// runs both commands one after the other, so that the machine's load falls on both alike; the counters are
// the medians of the rounds, their ratio, and the median of the rounds' ratios. Every process gets the same
// preloaded shim that takes the pauses out, the UTF-8 locale, and its output through a pipe.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch;  // the folder of the catalogue and of the database

struct command {
    std::vector<std::string> arguments;
    std::string input;  // typed through a pipe, then its end
};

std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> environment() {
    return {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", std::string("LD_PRELOAD=") + NANOSLEEP_SHIM};
}

struct child {
    pid_t pid = -1;
    int to_stdin = -1;
    int from_stdout = -1;
};

child start(command& what) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    std::vector<std::string> env = environment();
    std::vector<char*> argv = c_strings(what.arguments);
    std::vector<char*> envp = c_strings(env);
    // Spawned rather than forked: a fork would copy this process's own mappings first, a cost of the
    // benchmark's size that neither command has.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, scratch.c_str());
    ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    return {pid, in[1], out[0]};
}

// Reads the output to its end; the bytes read.
std::size_t drain(int from) {
    static char buffer[1 << 16];
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(from, buffer, sizeof buffer)) != 0;) {
        if (got > 0) total += static_cast<std::size_t>(got);
    }
    return total;
}

int finish(child& running) {
    ::close(running.from_stdout);
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    return status;
}

// One whole run: seconds from the start to the end of the process, its output read through a pipe.
double seconds_now() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double run_once(command& what, std::size_t& output_size) {
    double began = seconds_now();
    child running = start(what);
    if (!what.input.empty() && ::write(running.to_stdin, what.input.data(), what.input.size()) < 0) std::abort();
    ::close(running.to_stdin);
    output_size = drain(running.from_stdout);
    int status = finish(running);
    double ended = seconds_now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output_size = 0;
    return ended - began;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void compare(benchmark::State& state, command ours, command theirs) {
    std::vector<double> our_times, their_times;
    std::size_t our_bytes = 0, their_bytes = 0;
    for (auto _ : state) {
        our_times.push_back(run_once(ours, our_bytes));
        their_times.push_back(run_once(theirs, their_bytes));
        state.SetIterationTime(our_times.back());
    }
    if (our_bytes == 0 || their_bytes == 0) state.SkipWithError("a command failed or wrote nothing");
    state.counters["ours_ms"] = median(our_times) * 1e3;
    state.counters["sqlite3_ms"] = median(their_times) * 1e3;
    state.counters["ratio"] = median(our_times) / median(their_times);
    // Each round's two runs side by side: the load of the moment falls on both, so the median of the
    // rounds' ratios follows a machine whose load drifts during the run better than the ratio of medians.
    std::vector<double> round_ratios;
    for (std::size_t k = 0; k < our_times.size(); ++k) round_ratios.push_back(our_times[k] / their_times[k]);
    state.counters["paired_ratio"] = median(round_ratios);
    state.counters["our_bytes"] = static_cast<double>(our_bytes);
    state.counters["their_bytes"] = static_cast<double>(their_bytes);
}

command sqlite3(std::vector<std::string> options, std::string input = {}) {
    command made{{SQLITE3_PROGRAM}, std::move(input)};
    made.arguments.insert(made.arguments.end(), options.begin(), options.end());
    return made;
}

void ListAndEnd999(benchmark::State& state) {
    compare(state, {{OSTREL_PROGRAM}, "2x8"},
            sqlite3({"books.db", "select * from books order by 3;"}));
}
BENCHMARK(ListAndEnd999)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

// The same listing's floor: a process that only starts, takes its character set, reads the data file and
// writes as many bytes as ostrel's run in as many writes (21 of ostrel's 30 are the animations' steps,
// each on the screen before its pause), against the same sqlite3 select.
void ListingFloor999(benchmark::State& state) {
    command listing{{OSTREL_PROGRAM}, "2x8"};
    std::size_t listing_bytes = 0;
    run_once(listing, listing_bytes);
    constexpr int listing_writes = 30;
    compare(state, {{LISTING_FLOOR_PROGRAM, std::to_string(listing_bytes), std::to_string(listing_writes)}, ""},
            sqlite3({"books.db", "select * from books order by 3;"}));
}
BENCHMARK(ListingFloor999)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

void ExportIntoPipe999(benchmark::State& state) {
    compare(state, {{VANDREL_CSV_PROGRAM, "export", "-"}, ""},
            sqlite3({"-csv", "-header", "books.db", "select * from books;"}));
}
BENCHMARK(ExportIntoPipe999)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

// The resident set, in kB, once the process waits for its first input.
long resident_kb_waiting(command what, int waiting_syscall) {
    child running = start(what);
    long resident = 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(running.pid));
    // Its output is read as it comes, so that it never waits on a full pipe.
    ::fcntl(running.from_stdout, F_SETFL, O_NONBLOCK);
    for (int look = 0; look < 5000; ++look) {
        char buffer[4096];
        while (::read(running.from_stdout, buffer, sizeof buffer) > 0) {}
        std::ifstream syscall(path);
        int number = -1;
        std::string stdin_argument;
        syscall >> number >> stdin_argument;
        if (number == waiting_syscall && stdin_argument.size() > 2) {  // its first argument: stdin, or a poll set
            std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(running.pid));
            std::ifstream status(path);
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("VmRSS:", 0) == 0) resident = std::atol(line.c_str() + 6);
            }
            break;
        }
        ::usleep(1000);
    }
    ::close(running.to_stdin);
    ::fcntl(running.from_stdout, F_SETFL, 0);
    drain(running.from_stdout);
    finish(running);
    return resident;
}

void MemoryAtTheMenu(benchmark::State& state) {
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(static_cast<double>(resident_kb_waiting({{OSTREL_PROGRAM}, ""}, 7)));  // poll
        theirs.push_back(static_cast<double>(resident_kb_waiting(sqlite3({"books.db"}), 0)));  // read
    }
    if (median(ours) == 0 || median(theirs) == 0) state.SkipWithError("no process was seen waiting");
    state.counters["ours_kB"] = median(ours);
    state.counters["sqlite3_kB"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
}
BENCHMARK(MemoryAtTheMenu)->Iterations(20)->Unit(benchmark::kMillisecond);

// 999 books as CSV, made into the catalogue by vandrel-csv and into a table by sqlite3.
void make_catalogue() {
    char folder[] = "/tmp/process_bench.XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    scratch = folder;
    std::ofstream csv(scratch + "/books.csv");
    csv << "书名,作者,分类号,出版单位,出版时间,价格\n";
    for (int k = 1; k <= 999; ++k)
        csv << "书名" << k << ",作者" << k % 37 << ',' << (k * 7919) % 1000 << ",人民文学出版社,2020-0" << k % 9 + 1
            << ',' << 12 + k % 50 << ".5\n";
    csv.close();
    command import{{VANDREL_CSV_PROGRAM, "import", "books.csv"}, ""};
    command table = sqlite3({"books.db", ".import --csv books.csv books"});
    std::size_t bytes;
    run_once(import, bytes);
    run_once(table, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    make_catalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string remove = "rm -rf '" + scratch + "'";
    return std::system(remove.c_str()) == 0 ? 0 : 1;
}
