/*
 * Two phases share the code: the start-up hook rewrites the command line while the process is
 * still in its starting folder, then the first input moves it into a temporary folder. The path of
 * that folder is kept for the rest of the process, and the emptying, listing and exit clean-up all
 * work from it. Entering must therefore come before emptying or listing.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::string folder;

void remove_folder() {
    // Errors go into a code because an exception leaving an exit handler would terminate the
    // process.
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void enter_scratch_folder() {
    if (!folder.empty()) return;
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (base / "vandrel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("no scratch folder");
    folder = pattern;
    std::filesystem::current_path(folder);
    std::atexit(remove_folder);
}

void empty_scratch_folder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

// A listed name that is absent does not matter, so an empty folder passes.
bool folder_holds_only(std::initializer_list<const char*> names) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::string name = entry.path().filename().string();
        bool named = false;
        for (const char* allowed : names) named = named || name == allowed;
        if (!named) return false;
    }
    return true;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Static, since the caller goes on using argv after this function returns.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    auto absolute = [](std::string path) { return std::filesystem::absolute(path).string(); };
    bool artifact_prefix = false;
    for (int k = 0; k < *argc; ++k) {
        std::string argument = (*argv)[k];
        if (k > 0 && argument[0] != '-') {
            argument = absolute(argument);  // a corpus folder or an input to run
        } else {
            for (const char* option : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir="}) {
                std::size_t length = std::strlen(option);
                if (argument.compare(0, length, option) != 0) continue;
                std::string path = argument.substr(length);
                bool names_a_folder = !path.empty() && path.back() == '/';
                argument = option + absolute(path) + (names_a_folder ? "/" : "");
                if (std::strcmp(option, "-artifact_prefix=") == 0) artifact_prefix = true;
            }
        }
        arguments.push_back(argument);
    }
    if (!artifact_prefix) arguments.push_back("-artifact_prefix=" + std::filesystem::current_path().string() + "/");
    // Pointers are taken only once the list is complete, as a growing vector moves its strings and
    // would leave earlier pointers dangling.
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
    return 0;
}

void fail(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
