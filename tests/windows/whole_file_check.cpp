// Whole-file reads and replaces on Windows: UTF-8 paths, the crash-safe replace, its failures, owner-only
// files, the lock, and a data file in the root of drive D:.
//
//   whole_file_check.exe                 the cases in a scratch folder of the temporary folder, with the
//                                        failures only a swapped file call gives: a full disk, a file too
//                                        large, an input/output error, a rename held off for a moment
//   whole_file_check.exe missing-d       "D:\图书信息管理系统.txt" where there is no drive D:
//   whole_file_check.exe present-d       the same file where drive D: exists (it is left there)
//   whole_file_check.exe try-lock PATH   exits 0 when it got the lock of PATH, 1 when another held it
//   whole_file_check.exe write PATH      writes the file PATH given as the tools take arguments
#include "check.h"
#include "gbk_text.h"

#include "programs/tool_arguments.h"
#include "store/file_calls.h"
#include "store/whole_file.h"
#include "support/swapped_file_call.h"

#include <windows.h>

#include <aclapi.h>
#include <shellapi.h>

#include <string>

namespace {

// Paths as the whole-file layer takes them: UTF-8.
std::string u8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string utf8(const std::wstring& text) {
    // Three bytes for each UTF-16 unit are enough: a single unit takes at most 3 bytes and a
    // surrogate pair, two units, takes 4. The extra one keeps the buffer from being empty; a
    // failed conversion gives an empty string.
    std::string bytes(text.size() * 3 + 1, '\0');
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return bytes;
}

std::wstring wide_path(const std::string& path) {
    // UTF-8 never turns into more UTF-16 units than it has bytes. With flags 0 a malformed byte
    // becomes a replacement character instead of an error, so for a path that is no UTF-8 these
    // helpers look at a substitute name.
    std::wstring text(path.size() + 1, L'\0');
    int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(),
                                     static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

const std::string d_drive_file = u8(u8"D:\\图书信息管理系统.txt");

// True for a folder as well as for a file, which the_lock relies on.
bool exists(const std::string& path) { return GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The temporary files of saves of `path` that are still there.
int temporaries_of(const std::string& path) {
    // The pattern matches whatever follows ".save-", folders too, so a case that expects 0 must
    // not have put such a name beside its file.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide_path(path + ".save-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int files = 0;
    // FindFirstFileW has already delivered the first match, so it is counted before the next one
    // is asked for.
    do ++files;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// The whole file, read independently of the code under test.
std::string contents(const std::string& path) {
    HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened for another reason gives this text too. Comparing it before and
    // after a refused replace also shows that no file was created.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
    CloseHandle(file);
    return bytes;
}

void put(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS empties a file that is already there, so no tail of a longer earlier content
    // is left. Going straight to the platform keeps the setup independent of the code under test
    // and of swapped calls.
    HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

file_error replace(const std::string& path, const std::string& bytes, bool owner_only = false) {
    return replace_whole_file(
        path.c_str(), std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), owner_only);
}

// There is no default case, so a compiler can warn when file_error gains a value that has no name
// here; the "?" serves values outside the enumeration.
std::string error_name(file_error error) {
    switch (error) {
    case file_error::none: return "none";
    case file_error::missing: return "missing";
    case file_error::not_regular: return "not_regular";
    case file_error::dangling_link: return "dangling_link";
    case file_error::read_failed: return "read_failed";
    case file_error::no_permission: return "no_permission";
    case file_error::disk_full: return "disk_full";
    case file_error::too_large: return "too_large";
    case file_error::missing_folder: return "missing_folder";
    case file_error::missing_drive: return "missing_drive";
    case file_error::other: return "other";
    }
    return "?";
}

// Bytes of every value, a 112-byte record and some GBK text among them.
std::string sample(std::size_t size, int seed) {
    std::string bytes = "书名";
    // 37 is odd, so 256 steps visit each byte value once before repeating, among them zero, line
    // ends and 0x1A: a text-mode write or a stop at a null would show. The seed shifts the
    // sequence, so old and new contents of one size still differ.
    for (std::size_t k = 0; bytes.size() < size; ++k) bytes += static_cast<char>((k * 37 + seed) & 0xFF);
    bytes.resize(size);
    return bytes;
}

void replaces_and_reads(const std::string& folder) {
    struct replace_case {
        const char* name;
        std::string file;
        std::string before;  // "" : no file before
        std::string after;
        bool stray_temporary = false;  // a file of the user's stands at the old temporary name "<path>.tmp"
    };
    // Several cases share one file name, and their sizes go both ways: from 1008 bytes to 112 a
    // leftover tail would show, from 112 to 111888 a cut-off write would.
    const replace_case cases[] = {
        {"a new file with a Chinese name", u8(u8"\\图书信息.txt"), "", sample(112 * 3, 1)},
        {"a new file with a name beyond GBK", u8(u8"\\한글 파일😀"), "", sample(112, 1)},
        {"a longer file replaced by a shorter one", "\\bookinformation", sample(112 * 9, 2), sample(112, 3)},
        {"a shorter file replaced by a longer one", "\\bookinformation", sample(112, 4), sample(112 * 999, 5)},
        {"an empty content", "\\bookinformation", sample(112 * 2, 6), ""},
        {"a stray file at the old temporary name", "\\bookinformation", sample(10, 7), sample(224, 8), true},
    };
    for (const replace_case& c : cases) {
        std::string path = folder + c.file;
        // The case before may have left this file; deleting it makes an empty `before` really mean
        // no file. Where there is none, the failed delete does no harm.
        DeleteFileW(wide_path(path).c_str());
        if (!c.before.empty()) put(path, c.before);
        if (c.stray_temporary) put(path + ".tmp", "my own notes");
        file_error error = replace(path, c.after);
        check(error == file_error::none, std::string(c.name) + ": replaced", error_name(error));
        std::string now = contents(path);
        check(now == c.after, std::string(c.name) + ": the new content is the whole file",
              std::to_string(now.size()) + " bytes");
        check(temporaries_of(path) == 0, std::string(c.name) + ": no temporary file is left");
        // The user's file must survive the replace unchanged, and it goes before the next case so
        // that only the case asking for it has one.
        if (c.stray_temporary) {
            check(contents(path + ".tmp") == "my own notes", std::string(c.name) + ": the stray file is left alone");
            DeleteFileW(wide_path(path + ".tmp").c_str());
        }

        // 112000 bytes, just above the largest content of 112 * 999 = 111888, so no case here
        // meets the limit; the next block does that.
        unsigned char buffer[112 * 1000];
        whole_file_read got = read_whole_file(path.c_str(), std::span(buffer, sizeof buffer));
        check(got.error == file_error::none && got.size == c.after.size() && got.file_size == c.after.size() &&
                  std::string(reinterpret_cast<char*>(buffer), got.size) == c.after,
              std::string(c.name) + ": read back whole", error_name(got.error) + ", " + std::to_string(got.size));
    }

    std::string path = folder + "\\bookinformation";
    put(path, sample(300, 9));
    unsigned char small[100];
    whole_file_read got = read_whole_file(path.c_str(), std::span(small, sizeof small));
    // The real length, 300, is reported although nothing is delivered into the 100 bytes, so a
    // caller can say how large the file is.
    check(got.error == file_error::too_large && got.file_size == 300 && got.size == 0,
          "a file longer than the buffer is refused with its length", error_name(got.error));

    // A file that is not there is told from one that cannot be opened.
    HANDLE held = CreateFileW(wide_path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing folder counts as a missing file when reading, while the same path gives
    // missing_folder when replacing, as failures() checks. The held file was opened with share
    // mode 0, so a second open meets a sharing violation.
    const struct {
        const char* name;
        std::string path;
        file_error expected;
    } unreadable[] = {
        {"a missing file", folder + u8(u8"\\没有的文件"), file_error::missing},
        {"a file in a missing folder", folder + u8(u8"\\没有的文件夹\\bookinformation"), file_error::missing},
        {"a file another program holds open alone", path, file_error::other},
        {"a folder", folder, file_error::not_regular},
    };
    for (const auto& c : unreadable) {
        whole_file_read result = read_whole_file(c.path.c_str(), std::span(small, sizeof small));
        check(result.error == c.expected, std::string(c.name) + " is reported as " + error_name(c.expected),
              error_name(result.error));
    }
    // The handle has to stay open through the loop for the held case and be closed after it, or
    // the file could not be deleted at the end.
    CloseHandle(held);
}

// Runs this program again to try the lock of `path`; its exit status.
DWORD try_lock_elsewhere(const std::string& path) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The quotes keep a path with blanks, as a temporary folder may have, in one argument.
    std::wstring command = L"\"" + std::wstring(self) + L"\" try-lock \"" + wide_path(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. 99 is none of the statuses try-lock exits with, so a failed start passes for
    // neither a free nor a held lock.
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 99;
    // After a minute the wait ends even if the process has not; its status is then STILL_ACTIVE,
    // 259, which fails the checks as well.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return status;
}

void the_lock(const std::string& folder) {
    std::string path = folder + u8(u8"\\上锁的目录");
    put(path, sample(112, 13));
    // Only the first of these three names may be cleaned up: six characters follow ".save-". The
    // second has seven, and the third has six but is a folder.
    put(path + ".save-Ab12Cd", "what a killed save left");
    put(path + ".save-toolong", "the user's own");
    CreateDirectoryW(wide_path(path + ".save-Folder").c_str(), nullptr);
    // This first try runs lock_whole_file in the other process and gets the lock, so the killed
    // save's file may be gone before this process takes the lock. The end of that process frees
    // the lock again.
    check(try_lock_elsewhere(path) == 0, "the lock: free before anyone holds it");
    file_lock lock = lock_whole_file(path.c_str());
    check(lock.state == lock_state::held, "the lock: held", error_name(lock.error));
    check(exists(path + ".lock"), "the lock: its file stands beside the data file");
    check(!exists(path + ".save-Ab12Cd"), "the lock: a killed save's temporary file is removed");
    check(contents(path + ".save-toolong") == "the user's own", "the lock: a file of another naming stays");
    check(exists(path + ".save-Folder"), "the lock: a folder of the saves' naming stays");
    // Exactly 1 is expected: 2 would mean that the path did not arrive, 99 that the program did
    // not start.
    check(try_lock_elsewhere(path) == 1, "the lock: another program finds it held");
    check(lock_whole_file(path.c_str()).state == lock_state::held, "the lock: taking it again is no conflict");
    check(contents(path) == sample(112, 13), "the lock: the data file is untouched");
    // The cleanup in main deletes files only, so a folder left here would keep the scratch folder
    // from being removed.
    RemoveDirectoryW(wide_path(path + ".save-Folder").c_str());
}

void failures(const std::string& folder) {
    std::string read_only = folder + u8(u8"\\只读");
    put(read_only, "old content");
    // The attribute makes Windows refuse to replace the file, although its folder can be written.
    SetFileAttributesW(wide_path(read_only).c_str(), FILE_ATTRIBUTE_READONLY);
    // The first of the character's three UTF-8 bytes followed by " x": a lead byte without its
    // continuation bytes is malformed.
    std::string bad_utf8 = folder + "\\" + u8(u8"书").substr(0, 1) + " x";

    struct failure_case {
        const char* name;
        std::string path;
        file_error expected;
    };
    const failure_case cases[] = {
        {"a missing folder", folder + u8(u8"\\没有的文件夹\\bookinformation"), file_error::missing_folder},
        {"a read-only file", read_only, file_error::no_permission},
        {"a path that is no UTF-8", bad_utf8, file_error::other},
    };
    for (const failure_case& c : cases) {
        // For the two paths without a file this is "<missing>", so the comparison below also
        // proves that the refused replace created nothing.
        std::string before = contents(c.path);
        file_error error = replace(c.path, sample(112, 10));
        check(error == c.expected, std::string(c.name) + ": reported as " + error_name(c.expected), error_name(error));
        check(contents(c.path) == before, std::string(c.name) + ": the old content stays");
        check(temporaries_of(c.path) == 0, std::string(c.name) + ": no temporary file is left");
    }
    // DeleteFileW refuses a read-only file, so without this the cleanup in main would leave it and
    // the folder behind.
    SetFileAttributesW(wide_path(read_only).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Replacement calls that let a call through forward it here. This must not be the table whose
// entries are swapped, or refused_rename would call itself without end.
const file_calls_table& platform_calls = platform_file_calls;

// The renames tried, the pauses between them, and how many of the first tries fail and with what.
int renames = 0;
// Counted by counted_pause, which does not wait.
int pauses = 0;
// Compared with the running count in refused_rename, so renames must be set to 0 before each
// replace.
int renames_refused = 0;
DWORD refusal = 0;
system_error refused_rename(const wchar_t* from, const wchar_t* to) {
    ++renames;
    // The count goes up first: with renames_refused at 2, tries 1 and 2 are refused and the third
    // reaches the platform.
    if (renames <= renames_refused) return refusal;
    return platform_calls.rename(from, to);
}
// Returning at once lets the case with 19 pauses run without any delay.
void counted_pause(int) { ++pauses; }

// Makes one entry of the file calls fail during one replace of an existing file and checks the
// reported error, the old content and the absence of a temporary file. `entry` and `fault` share
// the type Call, so a fault made for another entry does not compile.
template <class Call>
void check_failed_replace(const std::string& folder, const char* name, Call file_calls_table::*entry, Call fault,
                          file_error expected) {
    std::string path = folder + u8(u8"\\注入的失败");
    put(path, "old content");
    file_error error;
    {
        // The inner block limits the swap to this one replace; the error is declared outside so
        // that it can be checked afterwards.
        swapped_file_call<Call> swapped(entry, fault);
        error = replace(path, sample(112 * 999, 14));
    }
    check(error == expected, std::string(name) + ": reported as " + error_name(expected), error_name(error));
    check(contents(path) == "old content", std::string(name) + ": the old content stays");
    check(temporaries_of(path) == 0, std::string(name) + ": no temporary file is left");
    DeleteFileW(wide_path(path).c_str());
}

// Each fault strikes at a different stage of the save. The flush and the close count too, because
// a system may report a failed write only there; both come back as read_failed. A write that takes
// no bytes without naming an error has to end as a full disk and not loop for ever.
void injected_failures(const std::string& folder) {
    check_failed_replace(folder, "a full disk", &file_calls_table::write, failing_write<ERROR_DISK_FULL>,
                         file_error::disk_full);
    check_failed_replace(folder, "a full disk at the handle", &file_calls_table::write,
                         failing_write<ERROR_HANDLE_DISK_FULL>, file_error::disk_full);
    check_failed_replace(folder, "a file too large", &file_calls_table::write, failing_write<ERROR_FILE_TOO_LARGE>,
                         file_error::too_large);
    check_failed_replace(folder, "a write that takes nothing", &file_calls_table::write, write_taking_nothing,
                         file_error::disk_full);
    check_failed_replace(folder, "an input/output error at the flush", &file_calls_table::flush,
                         failing_flush<ERROR_IO_DEVICE>, file_error::read_failed);
    check_failed_replace(folder, "an input/output error at the close", &file_calls_table::close,
                         failing_close<ERROR_IO_DEVICE>, file_error::read_failed);
}

// Antivirus and indexers hold a new file for a moment: the rename is tried again, a while, and only then.
void held_renames(const std::string& folder) {
    std::string path = folder + u8(u8"\\被扫描的文件");
    // Both swaps last to the end of the function, so every case goes through the counting rename
    // and the pause that does not wait.
    swapped_file_call<decltype(file_calls_table::rename)> rename(&file_calls_table::rename, refused_rename);
    swapped_file_call<decltype(file_calls_table::pause)> pause(&file_calls_table::pause, counted_pause);
    // Two refusals mean a third try that succeeds, with 2 pauses between. 1000 refusals are more
    // than the replace puts up with: it stops after 20 tries and 19 pauses. A denied access is not
    // taken for a passing hold, so there is 1 try and no pause.
    const struct {
        const char* name;
        DWORD refusal;
        int refused;                 // the first tries that are refused
        file_error expected;
        int tries;                   // the renames tried in all
    } cases[] = {
        {"held twice by another program", ERROR_SHARING_VIOLATION, 2, file_error::none, 3},
        {"locked once by another program", ERROR_LOCK_VIOLATION, 1, file_error::none, 2},
        {"held the whole while", ERROR_SHARING_VIOLATION, 1000, file_error::other, 20},
        {"refused for good", ERROR_ACCESS_DENIED, 1000, file_error::no_permission, 1},
    };
    for (const auto& c : cases) {
        put(path, "old content");
        // refused_rename counts from here; left over from the case before, the count would already
        // be past the tries to refuse.
        renames = 0;
        pauses = 0;
        renames_refused = c.refused;
        refusal = c.refusal;
        file_error error = replace(path, sample(224, 15));
        std::string name = c.name;
        check(error == c.expected, name + ": reported as " + error_name(c.expected), error_name(error));
        check(renames == c.tries && pauses == c.tries - 1, name + ": the renames tried and the pauses between",
              std::to_string(renames) + " renames, " + std::to_string(pauses) + " pauses");
        std::string now = contents(path);
        // The file is either the whole new content or the whole old one, whichever the expected
        // error calls for.
        check(now == (c.expected == file_error::none ? sample(224, 15) : "old content"), name + ": the file is whole",
              std::to_string(now.size()) + " bytes");
        check(temporaries_of(path) == 0, name + ": no temporary file is left");
    }
    DeleteFileW(wide_path(path).c_str());
}

// A read error after the first `good_reads` reads.
int good_reads = 0;
transfer read_failing_later(native_file file, unsigned char* data, std::size_t size) {
    // A good read hands over at most 112 bytes, so that a file takes several reads and the error
    // can fall in the middle; one large read could otherwise finish it before the fault.
    if (good_reads-- > 0) return platform_calls.read(file, data, size < 112 ? size : 112);
    return {0, ERROR_IO_DEVICE};
}

void read_errors(const std::string& folder) {
    std::string path = folder + u8(u8"\\读不出的文件");
    put(path, sample(112 * 5, 16));
    swapped_file_call<decltype(file_calls_table::read)> read(&file_calls_table::read, read_failing_later);
    // The file has 560 bytes. With 0 the very first read fails; with 3 the error comes after 336
    // bytes are already in the buffer, and the size must still be 0 so that nobody uses half a
    // file.
    for (int before : {0, 3}) {
        good_reads = before;
        unsigned char buffer[112 * 10];
        whole_file_read got = read_whole_file(path.c_str(), std::span(buffer, sizeof buffer));
        check(got.error == file_error::read_failed && got.size == 0,
              "a read error after " + std::to_string(before) + " reads is reported, nothing read", error_name(got.error));
    }
    // contents() calls the platform directly, so the read that is still swapped does not affect
    // it.
    check(contents(path) == sample(112 * 5, 16), "a read error leaves the file as it was");
    DeleteFileW(wide_path(path).c_str());
}

void refused_locks(const std::string& folder) {
    // The path must be one this process has not locked yet: a lock already held is granted again
    // without a call to the system, and the swapped entry would not be reached.
    std::string path = folder + u8(u8"\\别人锁着的目录");
    put(path, sample(112, 17));
    put(path + ".save-Xy34Zw", "what a killed save left");
    {
        // A lock violation means that another program has the lock, hence busy. Any other refusal,
        // such as the one in the next block, is a failure with an error of its own.
        swapped_file_call<decltype(file_calls_table::lock)> lock(&file_calls_table::lock, refused_lock<ERROR_LOCK_VIOLATION>);
        file_lock got = lock_whole_file(path.c_str());
        check(got.state == lock_state::busy, "a lock another program holds: busy");
    }
    {
        swapped_file_call<decltype(file_calls_table::lock)> lock(&file_calls_table::lock, refused_lock<ERROR_NOT_SUPPORTED>);
        file_lock got = lock_whole_file(path.c_str());
        check(got.state == lock_state::failed && got.error == file_error::other, "a lock the system refuses: failed",
              error_name(got.error));
    }
    // Without the lock the file could belong to a save another program is making at this moment,
    // so only the holder may remove it.
    check(exists(path + ".save-Xy34Zw"), "without the lock a killed save's file stays");
    // Set to 0 just before counted_lock is put in, so the two checks below see only the calls made
    // from here on.
    lock_calls = 0;
    swapped_file_call<decltype(file_calls_table::lock)> lock(&file_calls_table::lock, counted_lock);
    check(lock_whole_file(path.c_str()).state == lock_state::held && lock_calls == 1, "the lock: then held");
    check(!exists(path + ".save-Xy34Zw"), "held, a killed save's file is removed");
    // The count stays at 1: the second request was answered from what the process already knows.
    check(lock_whole_file(path.c_str()).state == lock_state::held && lock_calls == 1,
          "the lock: held again without asking the system");
    check(contents(path) == sample(112, 17), "the locked data file is untouched");
}

// The fields start as false, so when the list cannot be read the checks for readable and for full
// access fail instead of passing by default.
struct access_list {
    bool readable = false;          // the list could be read at all
    bool user_has_full_access = false;
    bool others_let_in = false;     // an entry allows someone but the user and the system
};

// Windows keeps the access list as written. A file system that keeps only owner, group and other
// permissions shows them as entries for the user, the system and everyone.
access_list access_of(const std::string& path) {
    access_list result;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The list lies inside the descriptor, so only the descriptor is freed, and only after the
    // loop over the entries.
    if (GetNamedSecurityInfoW(wide_path(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return result;
    // A null list is not an empty one: it lets everyone in, and so does not count as readable
    // here.
    result.readable = dacl != nullptr;

    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    // TokenUser writes the structure and, behind it, the SID it points to, so the buffer has room
    // for the longest SID. `me` points into this buffer and needs it until the loop is done.
    alignas(8) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, user, sizeof user, &size);
    CloseHandle(token);
    PSID me = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
    alignas(8) unsigned char system_sid[SECURITY_MAX_SID_SIZE];
    DWORD system_size = sizeof system_sid;
    CreateWellKnownSid(WinLocalSystemSid, nullptr, system_sid, &system_size);

    for (DWORD k = 0; dacl != nullptr && k < dacl->AceCount; ++k) {
        void* entry = nullptr;
        // Only plain allowing entries can let someone in; denying and other kinds are passed over,
        // also because their layout may differ from the one read below.
        if (!GetAce(dacl, k, &entry) || static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // SidStart is the first part of the SID itself, which runs on past the structure, so its
        // address is the SID.
        PSID who = reinterpret_cast<PSID>(&allowed->SidStart);
        // Every bit of FILE_ALL_ACCESS must be set: read and write alone do not count. An entry
        // for anyone but the user and the system, even the Administrators group, counts as letting
        // others in.
        if (EqualSid(who, me)) result.user_has_full_access = (allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        else if (!EqualSid(who, system_sid)) result.others_let_in = true;
    }
    LocalFree(descriptor);
    return result;
}

void owner_only_file(const std::string& folder) {
    std::string path = folder + u8(u8"\\口令设置");
    // The file first exists with the access its folder hands down, so the replace has to narrow it
    // and not just keep what was there.
    put(path, "open to everyone");
    file_error error = replace(path, sample(64, 11), true);
    check(error == file_error::none, "owner-only: replaced", error_name(error));
    check(contents(path) == sample(64, 11), "owner-only: the new content is the whole file");
    access_list owner_only = access_of(path);
    check(owner_only.readable, "owner-only: the file has an access list");
    check(owner_only.user_has_full_access, "owner-only: the user may read and write it");
    check(!owner_only.others_let_in, "owner-only: nobody else may open it");

    // Without owner_only the file is open to others as its folder says.
    error = replace(path, sample(64, 12), false);
    check(error == file_error::none, "not owner-only: replaced", error_name(error));
    access_list plain = access_of(path);
    // This holds only where the scratch folder itself hands down an entry for someone other than
    // the user and the system.
    check(plain.readable && plain.others_let_in, "not owner-only: others may open it");
}

bool drive_d_exists() { return GetFileAttributesW(L"D:\\") != INVALID_FILE_ATTRIBUTES; }

int drive_d(bool expected_present) {
    const std::string bytes = sample(104 * 3, 12);
    // The machine is compared with what the argument promises first, so a wrongly arranged run
    // shows as that and not only as a strange error from the replace.
    check(drive_d_exists() == expected_present,
          std::string("drive D: is ") + (expected_present ? "present" : "missing") + " as arranged");
    file_error error = replace(d_drive_file, bytes);
    if (expected_present) {
        check(error == file_error::none, "D: the data file is written", error_name(error));
        check(contents(d_drive_file) == bytes, "D: the file holds the bytes written");
        check(temporaries_of(d_drive_file) == 0, "D: no temporary file is left");
    } else {
        // The drive is told apart from a folder that is not there, which failures() expects as
        // missing_folder.
        check(error == file_error::missing_drive, "no D: reported as a missing drive", error_name(error));
    }
    return check_summary();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "missing-d") return drive_d(false);
    if (mode == "present-d") return drive_d(true);
    if (mode == "try-lock") {
        // main's argv is in the process's code page, while the whole-file layer takes UTF-8, so
        // the path is taken from tool_arguments.
        char** arguments = tool_arguments(argc, argv);
        if (argc < 3) return 2;
        // The status is what try_lock_elsewhere reads. The lock ends with this process, so a
        // successful try does not stand in the way of the program that started it.
        return lock_whole_file(arguments[2]).state == lock_state::held ? 0 : 1;
    }
    if (mode == "write") {
        char** arguments = tool_arguments(argc, argv);
        if (argc < 3) return 2;
        // Exits 0 when the file was written, 1 when the replace failed and, as above, 2 when no
        // path was given.
        return replace(arguments[2], "written") == file_error::none ? 0 : 1;
    }

    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW ends its path with a backslash, so the name follows directly. The process
    // number keeps runs at the same time out of each other's folder.
    std::string folder = utf8(std::wstring(temp, length)) + u8(u8"图书检查") + std::to_string(GetCurrentProcessId());
    // CreateDirectoryW also fails for a folder that already exists, so one left by an earlier
    // process of the same number is noticed here.
    check(CreateDirectoryW(wide_path(folder).c_str(), nullptr) != 0, "the scratch folder is made");

    replaces_and_reads(folder);
    failures(folder);
    owner_only_file(folder);
    the_lock(folder);
    injected_failures(folder);
    held_renames(folder);
    read_errors(folder);
    refused_locks(folder);

    // The result is settled before the cleanup, so a file that cannot be deleted does not change
    // the exit status.
    int status = check_summary();
    // Files the cases do not delete themselves, with the lock files that stay beside their data
    // files. RemoveDirectoryW takes only an empty folder, so a new case that leaves a file behind
    // needs its name in this list.
    for (const char8_t* file : {u8"\\图书信息.txt", u8"\\한글 파일😀", u8"\\bookinformation", u8"\\只读", u8"\\口令设置",
                                u8"\\上锁的目录", u8"\\上锁的目录.lock", u8"\\上锁的目录.save-toolong",
                                u8"\\别人锁着的目录", u8"\\别人锁着的目录.lock"})
        DeleteFileW(wide_path(folder + u8(file)).c_str());
    RemoveDirectoryW(wide_path(folder).c_str());
    return status;
}
