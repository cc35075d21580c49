// The programs' saves that fail for a reason other than permission, in every dialogue that saves: a
// file-size limit, a full disk, a folder removed while the program runs. Each says its own reason, waits
// for a key, keeps the books in memory, and leaves the old data file whole with no temporary file beside
// it. And the data files that cannot be loaded for the reasons no folder of the other tests gives.
#include "support/books.h"
#include "support/named_cases.h"
#include "support/record_images.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string vandrel = VANDREL_PROGRAM;
const std::string ostrel = OSTREL_PROGRAM;
const std::string passwd = VANDREL_PASSWD_PROGRAM;
const std::string csv_tool = VANDREL_CSV_PROGRAM;
const std::string failing_file_io = FAILING_FILE_IO_LIBRARY;
const std::string login = "123456";
const std::string menu_end = "8.退出系统";

// The refusal a program gives before its welcome, from the stream such lines go to.
const std::string& refusal_stream(const program_run& run) { return run.errors; }

// The preloaded library comes before the sanitizer's runtime; a sanitized build must be told it may.
void let_a_library_come_first() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string allowed = std::string(options == nullptr ? "" : options) + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", allowed.c_str(), 1);
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the listing of key 2 shows for these books.
std::string listing(const std::vector<book>& books) {
    std::string shown;
    for (const book& b : books) shown += block(b);
    return shown + pause_text;
}

enum class cause { size_limit, full_disk, gone_folder };

struct save_case {
    const char* name;
    const std::string* program;
    std::string dialogue;         // from the menu, through the failed save's pause
    std::vector<book> kept;       // what the listing after it shows
    cause why;
};

const char* reason_of(cause why) {
    switch (why) {
    case cause::size_limit: return "文件超出大小限制";
    case cause::full_disk: return "磁盘空间不足";
    case cause::gone_folder: return "找不到所在的文件夹";
    }
    return "";
}

const book cheaper_beta = [] {
    book b = beta;
    b.typed_price = "8.5";
    b.price = 8.5;
    b.shown_price = "8.500000";
    return b;
}();

std::vector<save_case> save_cases() {
    struct dialogue {
        const char* name;
        std::string keys;
        std::vector<book> kept;
    };
    const dialogue dialogues[] = {
        {"entry", "1" "1\n" + typed(gamma_book) + "x", {alpha, beta, gamma_book}},
        {"sort", "5" "x" "k", {beta, alpha}},
        {"deletion", "6" "1\nAlpha\n1\n0\n" "x", {beta}},
        {"modification", "7" "Beta\n6\n8.5\n0\n" "x", {alpha, cheaper_beta}},
    };
    struct reason {
        const char* name;
        cause why;
    };
    const reason reasons[] = {{"size_limit", cause::size_limit}, {"full_disk", cause::full_disk},
                              {"gone_folder", cause::gone_folder}};
    static std::vector<std::string> names;  // the cases keep pointers into it
    names.reserve(2 * std::size(dialogues) * std::size(reasons));
    std::vector<save_case> cases;
    for (const std::string* program : {&vandrel, &ostrel})
        for (const dialogue& d : dialogues)
            for (const reason& r : reasons) {
                names.push_back(std::string(program == &vandrel ? "vandrel_" : "ostrel_") + d.name + "_" + r.name);
                cases.push_back({names.back().c_str(), program, d.keys, d.kept, r.why});
            }
    return cases;
}

class FailedSave : public ::testing::TestWithParam<save_case> {};

TEST_P(FailedSave, SaysItsReasonKeepsTheBooksAndTheWholeFile) {
    const save_case& c = GetParam();
    let_a_library_come_first();
    scratch_folder data;
    const std::string old_file = images({alpha, beta});
    write_file_bytes(data.file("bookinformation"), old_file);

    // The program under a file-size limit of nothing, through a shell that sets it.
    scratch_folder tools;
    std::string program = *c.program;
    std::vector<std::string> environment{"LC_ALL=C"};
    if (c.why == cause::size_limit) {
        program = tools.file("limited");
        // SIGXFSZ as a shell may leave it, at its default: the program's own start keeps it from ending it.
        write_file_bytes(program, "#!/bin/sh\nulimit -f 0 || exit 99\nexec env --default-signal=XFSZ '" + *c.program + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    if (c.why == cause::full_disk) {
        environment.push_back("LD_PRELOAD=" + failing_file_io);
        environment.push_back("FAIL_FILE_WRITES=" + std::to_string(ENOSPC));
    }

    program_in_progress run(program, data.path(), environment);
    if (c.program == &vandrel) run.type(login);
    ASSERT_TRUE(run.wait_for(menu_end)) << run.output();
    // It still holds the folder as its current one, but the folder has no name any more.
    if (c.why == cause::gone_folder) std::filesystem::remove_all(data.path());
    run.type(c.dialogue + "2k");
    EXPECT_EQ(run.finish(), 0);

    const std::string failed = std::string("保存失败：") + reason_of(c.why) + "，图书信息仍在内存中。\n" + pause_text;
    const std::string& shown = run.output();
    std::size_t at = shown.find(failed);
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_EQ(at, shown.rfind(failed));  // one save, one line
    EXPECT_NE(shown.find(listing(c.kept), at), std::string::npos) << "the books in memory after the failure";
    if (c.why == cause::gone_folder) {
        EXPECT_FALSE(std::filesystem::exists(data.path()));  // nothing made it again
    } else {
        EXPECT_EQ(read_file_bytes(data.file("bookinformation")), old_file);
        EXPECT_EQ(names_in(data.path()), (std::vector<std::string>{"bookinformation", "bookinformation.lock"}));
    }
}

INSTANTIATE_NAMED_CASES(Dialogues, FailedSave, save_cases());

// --- the password setting -------------------------------------------------------------------------------------

// A new password that cannot be written (a full disk) says so after the second entry, and the password in
// force stays.
TEST(FailedPasswordSave, IsToldAndKeepsThePasswordInForce) {
    let_a_library_come_first();
    const std::string setting_file = "vandrel.passwd";
    for (bool had_setting : {false, true}) {
        SCOPED_TRACE(had_setting ? "over a setting" : "no setting yet");
        scratch_folder data;
        if (had_setting) {
            ASSERT_EQ(run_program(passwd, "abcdef\rabcdef\r", data.path()).status, 0);
        }
        const std::string before = had_setting ? read_file_bytes(data.file(setting_file)) : "";
        program_run run = run_program(passwd, "654321\r654321\r", data.path(),
                                      {"LC_ALL=C", "LD_PRELOAD=" + failing_file_io, "FAIL_FILE_WRITES=" + std::to_string(ENOSPC)});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "请输入新的六位密码：******\n请再输入一次新密码：******\n无法写入密码设置文件，密码未修改。\n");
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(file_exists(data.file(setting_file)), had_setting);
        if (had_setting) {
            EXPECT_EQ(read_file_bytes(data.file(setting_file)), before);
        }
        for (const std::string& name : names_in(data.path()))
            EXPECT_TRUE(name == setting_file || name == setting_file + ".lock") << name << " stayed behind";
        // The password in force still opens vandrel, and the new one does not.
        const std::string in_force = had_setting ? "abcdef" : login;
        EXPECT_NE(run_program(vandrel, in_force, data.path()).output.find(menu_end), std::string::npos);
        EXPECT_EQ(run_program(vandrel, "654321", data.path()).output.find(menu_end), std::string::npos);
    }
}

// Past the file-size limit the tools' saves fail with their line and status 1, started with SIGXFSZ at its
// default as a shell may leave it: their own start keeps the signal from ending them, whatever they save.
TEST(FileSizeLimit, TheToolsSayWhyTheirSaveFailedRatherThanDieBySignal) {
    const std::string limited = "ulimit -f 0 || exit 99; exec env --default-signal=XFSZ \"$@\"";
    {
        SCOPED_TRACE("vandrel-passwd");
        scratch_folder data;
        program_run run = run_program("/bin/sh", {"-c", limited, "sh", passwd}, "654321\r654321\r", data.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "请输入新的六位密码：******\n请再输入一次新密码：******\n无法写入密码设置文件，密码未修改。\n");
        EXPECT_EQ(names_in(data.path()), (std::vector<std::string>{"vandrel.passwd.lock"}));
    }
    {
        SCOPED_TRACE("vandrel-csv import");
        scratch_folder data;
        const std::string old_file = images({alpha, beta});
        write_file_bytes(data.file("bookinformation"), old_file);
        ASSERT_EQ(run_program(csv_tool, {"export", "books.csv"}, "", data.path()).status, 0);
        write_file_bytes(data.file("bookinformation"), images({gamma_book}));
        program_run run = run_program("/bin/sh", {"-c", limited, "sh", csv_tool, "import", "--replace", "books.csv"}, "",
                                      data.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "vandrel-csv：保存失败：文件超出大小限制；数据文件没有改变。\n");
        EXPECT_EQ(read_file_bytes(data.file("bookinformation")), images({gamma_book}));
        EXPECT_EQ(names_in(data.path()), (std::vector<std::string>{"bookinformation", "bookinformation.lock", "books.csv"}));
    }
}

// --- loads that fail ------------------------------------------------------------------------------------------

TEST(FailedLoad, AReadErrorStopsTheProgramBeforeItsWelcome) {
    let_a_library_come_first();
    scratch_folder data;
    write_file_bytes(data.file("bookinformation"), images({alpha}));
    for (const std::string* program : {&vandrel, &ostrel}) {
        SCOPED_TRACE(*program);
        program_run run = run_program(*program, login, data.path(),
                                      {"LC_ALL=C", "LD_PRELOAD=" + failing_file_io, "FAIL_FILE_READS=" + std::to_string(EIO)});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(refusal_stream(run), "无法读取数据文件 bookinformation：读取时出错，程序结束。\n");
        EXPECT_EQ(read_file_bytes(data.file("bookinformation")), images({alpha}));
    }
}

TEST(FailedLoad, ALinkThroughAFileStopsTheProgramBeforeItsWelcome) {
    scratch_folder data;
    write_file_bytes(data.file("plain"), "a file, not a folder");
    std::filesystem::create_symlink("plain/bookinformation", data.file("bookinformation"));
    for (const std::string* program : {&vandrel, &ostrel}) {
        SCOPED_TRACE(*program);
        program_run run = run_program(*program, login, data.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(refusal_stream(run), "无法读取数据文件 bookinformation：路径中有不是文件夹的部分，程序结束。\n");
    }
    EXPECT_EQ(read_file_bytes(data.file("plain")), "a file, not a folder");
}

}  // namespace
