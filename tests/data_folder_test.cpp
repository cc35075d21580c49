// The programs over data folders that hold what a user or someone else left there: links, stray files,
// FIFOs, folders, files nobody may read, more records than the table holds, a second program at work.
// Each case checks what the program says, its status, and the kind, owner, mode and bytes of every file
// in the folder (and in a second folder that links point into) after the run.
#include "support/books.h"
#include "support/named_cases.h"
#include "support/record_images.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

const std::string vandrel = VANDREL_PROGRAM;
const std::string ostrel = OSTREL_PROGRAM;
const std::string brinnet = BRINNET_PROGRAM;
const std::string passwd = VANDREL_PASSWD_PROGRAM;

const std::string prototype_file = reinterpret_cast<const char*>(u8"图书信息管理系统.txt");
const std::string login = "123456";
const std::string one_book = "1" "1\n" + typed(alpha);  // key 1, one book, its six answers
const std::string greeting_start = "\n\n\n\n\n   \t\t";
constexpr uid_t nobody = 65534;

// --- what a folder holds --------------------------------------------------------------------------------

struct entry {
    std::string kind;   // file, folder, fifo, link, other
    unsigned mode = 0;  // permission bits
    uid_t owner = 0;
    gid_t group = 0;
    std::string bytes;  // a file's content, a link's target
    bool operator==(const entry&) const = default;
};

void PrintTo(const entry& e, std::ostream* out) {
    *out << e.kind << " mode " << std::oct << e.mode << std::dec << " owner " << e.owner << ":" << e.group << ", "
         << e.bytes.size() << " bytes";
    if (e.kind == "link" || e.bytes.size() <= 16) *out << " \"" << e.bytes << "\"";
}

using folder_state = std::map<std::string, entry>;

folder_state state_of(const std::string& folder) {
    folder_state state;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        struct stat status {};
        std::string path = item.path().string();
        if (lstat(path.c_str(), &status) != 0) continue;
        entry e{"other", static_cast<unsigned>(status.st_mode & 07777), status.st_uid, status.st_gid, ""};
        if (S_ISREG(status.st_mode)) e = {"file", e.mode, e.owner, e.group, read_file_bytes(path)};
        else if (S_ISDIR(status.st_mode)) e.kind = "folder";
        else if (S_ISFIFO(status.st_mode)) e.kind = "fifo";
        else if (S_ISLNK(status.st_mode)) {
            e.kind = "link";
            e.mode = 0;  // a link's own mode means nothing
            e.bytes = std::filesystem::read_symlink(item.path()).string();
        }
        state[item.path().filename().string()] = e;
    }
    return state;
}

// A new empty file made by a program running as `user` under the tests' umask of 022, as the lock file is.
entry new_empty_file(uid_t user) { return {"file", 0644, user, user == 0 ? 0u : user, ""}; }

// --- running as another user ------------------------------------------------------------------------------

bool running_as_root() { return geteuid() == 0; }

// A script that runs `program` as the unprivileged user when the tests run as root (as in CI), so that
// file permissions count; otherwise the program itself, the tests' user being unprivileged already.
class as_unprivileged_user {
public:
    explicit as_unprivileged_user(const std::string& program) {
        if (!running_as_root()) {
            path_ = program;
            return;
        }
        std::filesystem::permissions(folder_.path(), std::filesystem::perms::all);
        path_ = folder_.file("run");
        write_file_bytes(path_, "#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups -- '" + program +
                                    "' \"$@\"\n");
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                                std::filesystem::perms::others_exec);
    }
    const std::string& path() const { return path_; }

private:
    scratch_folder folder_;
    std::string path_;
};

// Gives a folder and everything in it to the unprivileged user, as a folder of that user's own.
void give_to_unprivileged_user(const std::string& folder) {
    if (!running_as_root()) return;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    if (lchown(folder.c_str(), nobody, nobody) != 0) ADD_FAILURE() << "cannot give " << folder << " away";
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat before {};
        if (lstat(item.path().c_str(), &before) != 0 || lchown(item.path().c_str(), nobody, nobody) != 0)
            ADD_FAILURE() << "cannot give " << item.path() << " away";
        // The change of owner cleared the setuid and setgid bits: the file keeps the mode it was made with.
        else if (!S_ISLNK(before.st_mode) && chmod(item.path().c_str(), before.st_mode & 07777) != 0)
            ADD_FAILURE() << "cannot set the mode of " << item.path();
    }
}

struct folders {
    const scratch_folder& data;     // the program's working folder
    const scratch_folder& outside;  // where links point
};

// The two folders of a case, made as it says and given to the unprivileged user when it runs as one.
struct case_folders {
    case_folders(const std::function<void(const folders&)>& make, bool as_unprivileged)
        : unprivileged(as_unprivileged), user(as_unprivileged && running_as_root() ? nobody : geteuid()) {
        make({data, outside});
        if (unprivileged) {
            give_to_unprivileged_user(data.path());
            give_to_unprivileged_user(outside.path());
        }
    }
    // Runs the program in the data folder, as the unprivileged user where the case says so.
    program_run run(const std::string& program, const std::string& input) const {
        as_unprivileged_user runner(program);
        return run_program(unprivileged ? runner.path() : program, input, data.path());
    }

    bool unprivileged;
    uid_t user;  // who the program runs as
    scratch_folder data;
    scratch_folder outside;
};

// --- the table of folders ---------------------------------------------------------------------------------

void make_file(const std::string& path, const std::string& bytes, unsigned mode) {
    write_file_bytes(path, bytes);
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

std::string records(int books) {
    std::vector<book> all;
    for (int k = 1; k <= books; ++k) all.push_back(with_title(beta, "B" + std::to_string(k)));
    return images(all);
}

struct folder_case {
    const char* name;
    const std::string* program;
    std::string input;
    std::function<void(const folders&)> make;
    // Turns the two folders' state before the run into the state the run must leave.
    std::function<void(folder_state& data, folder_state& outside, uid_t user)> after;
    int status = 0;
    std::string refusal{};  // the one line on standard error when it must stop before its welcome
    bool unprivileged = false;
    bool needs_root = false;  // the case gives a file to another user
};

// What every run that saves one book with ostrel leaves: the book in the data file, the lock file beside it.
void saved_alpha(folder_state& data, uid_t user, unsigned mode = 0644) {
    data["bookinformation"] = {"file", mode, user, user == 0 ? 0u : user, image(alpha)};
    data["bookinformation.lock"] = new_empty_file(user);
}

std::vector<folder_case> folder_cases() {
    const std::string fifo_error = "无法读取数据文件 bookinformation：不是普通文件，程序结束。\n";
    return {
        // --- the old temporary name: whatever stands there is the user's and stays as it is
        {"planted_link_at_the_old_temporary_name", &ostrel, one_book,
         [](const folders& f) {
             make_file(f.outside.file("victim"), "not a catalogue", 0644);
             std::filesystem::create_symlink(f.outside.file("victim"), f.data.file("bookinformation.tmp"));
         },
         [](folder_state& data, folder_state&, uid_t user) { saved_alpha(data, user); }},
        {"planted_link_to_a_missing_file", &ostrel, one_book,
         [](const folders& f) {
             std::filesystem::create_symlink(f.outside.file("made_by_the_save"), f.data.file("bookinformation.tmp"));
         },
         [](folder_state& data, folder_state&, uid_t user) { saved_alpha(data, user); }},
        {"stray_temporary_file", &ostrel, one_book,
         [](const folders& f) { make_file(f.data.file("bookinformation.tmp"), "my own notes", 0600); },
         [](folder_state& data, folder_state&, uid_t user) { saved_alpha(data, user); }},
        {"stray_temporary_folder", &ostrel, one_book,
         [](const folders& f) { std::filesystem::create_directory(f.data.file("bookinformation.tmp")); },
         [](folder_state& data, folder_state&, uid_t user) { saved_alpha(data, user); }},
        {"stray_temporary_fifo", &ostrel, one_book,
         [](const folders& f) { ASSERT_EQ(mkfifo(f.data.file("bookinformation.tmp").c_str(), 0644), 0); },
         [](folder_state& data, folder_state&, uid_t user) { saved_alpha(data, user); }},
        {"brinnet_stray_temporary_folder", &brinnet, one_book,
         [](const folders& f) { std::filesystem::create_directory(f.data.file(prototype_file + ".tmp")); },
         [](folder_state& data, folder_state&, uid_t user) {
             data[prototype_file] = {"file", 0644, user, user == 0 ? 0u : user, image(alpha).substr(0, 104)};
             data[prototype_file + ".lock"] = new_empty_file(user);
         }},
        // --- what killed saves left: only regular files of the saves' own naming go
        {"leftovers_of_killed_saves", &ostrel, "",
         [](const folders& f) {
             make_file(f.data.file("bookinformation"), image(beta), 0644);
             make_file(f.data.file("bookinformation.save-Ab12Cd"), "half a save", 0600);
             make_file(f.data.file("bookinformation.save-xyzXYZ"), image(beta), 0644);
             make_file(f.data.file("bookinformation.save-toolong"), "mine", 0644);
             make_file(f.data.file("bookinformation.save-"), "mine", 0644);
             make_file(f.outside.file("victim"), "not a catalogue", 0644);
             std::filesystem::create_symlink(f.outside.file("victim"), f.data.file("bookinformation.save-Link00"));
             std::filesystem::create_directory(f.data.file("bookinformation.save-Folder"));
         },
         [](folder_state& data, folder_state&, uid_t user) {
             data.erase("bookinformation.save-Ab12Cd");
             data.erase("bookinformation.save-xyzXYZ");
             data["bookinformation.lock"] = new_empty_file(user);
         }},
        // --- the data file's mode, owner and links are kept
        {"owner_only_data_file", &ostrel, one_book,
         [](const folders& f) { make_file(f.data.file("bookinformation"), image(beta), 0600); },
         [](folder_state& data, folder_state&, uid_t user) {
             saved_alpha(data, user, 0600);
             data["bookinformation"].bytes = image(beta) + image(alpha);
         }},
        // The setuid, setgid and sticky bits too: the file's group is the user's own, so the system keeps them.
        {"setgid_data_file", &ostrel, one_book,
         [](const folders& f) { make_file(f.data.file("bookinformation"), image(beta), 02640); },
         [](folder_state& data, folder_state&, uid_t user) {
             saved_alpha(data, user, 02640);
             data["bookinformation"].bytes = image(beta) + image(alpha);
         }},
        {"setuid_and_sticky_data_file", &ostrel, one_book,
         [](const folders& f) { make_file(f.data.file("bookinformation"), image(beta), 05600); },
         [](folder_state& data, folder_state&, uid_t user) {
             saved_alpha(data, user, 05600);
             data["bookinformation"].bytes = image(beta) + image(alpha);
         }},
        // As a user without the administrator's rights, whose write clears the setuid and setgid bits.
        {"setgid_data_file_of_a_user", &ostrel, one_book,
         [](const folders& f) { make_file(f.data.file("bookinformation"), image(beta), 02640); },
         [](folder_state& data, folder_state&, uid_t user) {
             saved_alpha(data, user, 02640);
             data["bookinformation"].bytes = image(beta) + image(alpha);
         },
         0, "", true},
        {"setuid_and_sticky_data_file_of_a_user", &ostrel, one_book,
         [](const folders& f) { make_file(f.data.file("bookinformation"), image(beta), 05600); },
         [](folder_state& data, folder_state&, uid_t user) {
             saved_alpha(data, user, 05600);
             data["bookinformation"].bytes = image(beta) + image(alpha);
         },
         0, "", true},
        // A setgid folder gives a new file the folder's group: the saved file keeps its own, as the new
        // lock file takes the folder's.
        {"setgid_folder", &ostrel, one_book,
         [](const folders& f) {
             make_file(f.data.file("bookinformation"), image(beta), 0644);
             ASSERT_EQ(chown(f.data.path().c_str(), static_cast<uid_t>(-1), nobody), 0);
             ASSERT_EQ(chmod(f.data.path().c_str(), 02755), 0);
         },
         [](folder_state& data, folder_state&, uid_t user) {
             data["bookinformation"].bytes = image(beta) + image(alpha);
             data["bookinformation.lock"] = new_empty_file(user);
             data["bookinformation.lock"].group = nobody;
         },
         0, "", false, true},
        {"data_file_of_another_user", &ostrel, one_book,
         [](const folders& f) {
             make_file(f.data.file("bookinformation"), image(beta), 0640);
             ASSERT_EQ(chown(f.data.file("bookinformation").c_str(), nobody, nobody), 0);
         },
         [](folder_state& data, folder_state&, uid_t user) {
             data["bookinformation"].bytes = image(beta) + image(alpha);
             data["bookinformation.lock"] = new_empty_file(user);
         },
         0, "", false, true},
        // Another user's file in the administrator's own group: the owner still differs, so it is set again.
        {"data_file_of_another_user_in_the_users_group", &ostrel, one_book,
         [](const folders& f) {
             make_file(f.data.file("bookinformation"), image(beta), 0640);
             ASSERT_EQ(chown(f.data.file("bookinformation").c_str(), nobody, getegid()), 0);
         },
         [](folder_state& data, folder_state&, uid_t user) {
             data["bookinformation"].bytes = image(beta) + image(alpha);
             data["bookinformation.lock"] = new_empty_file(user);
         },
         0, "", false, true},
        {"symlinked_data_file", &ostrel, one_book,
         [](const folders& f) {
             make_file(f.outside.file("books"), image(beta), 0640);
             std::filesystem::create_symlink(f.outside.file("books"), f.data.file("bookinformation"));
         },
         [](folder_state&, folder_state& outside, uid_t user) {
             // The link stays; its target takes the save, and the lock stands beside the target.
             outside["books"].bytes = image(beta) + image(alpha);
             outside["books.lock"] = new_empty_file(user);
         }},
        {"fullest_table_and_a_partial_record", &ostrel, "",
         [](const folders& f) { make_file(f.data.file("bookinformation"), records(999) + "partial", 0644); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); }},
        // --- data files that are there but cannot be loaded whole: one line, status 1, nothing changed
        {"unreadable_data_file", &vandrel, login,
         [](const folders& f) { make_file(f.data.file("bookinformation"), image(beta), 0200); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, "无法读取数据文件 bookinformation：没有读取权限，程序结束。\n", true},
        {"fifo_as_data_file", &vandrel, login,
         [](const folders& f) { ASSERT_EQ(mkfifo(f.data.file("bookinformation").c_str(), 0644), 0); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, fifo_error},
        {"folder_as_data_file", &ostrel, "",
         [](const folders& f) { std::filesystem::create_directory(f.data.file("bookinformation")); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, fifo_error},
        {"device_as_data_file", &ostrel, "",
         [](const folders& f) { std::filesystem::create_symlink("/dev/null", f.data.file("bookinformation")); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, fifo_error},
        {"dangling_link_as_data_file", &vandrel, login,
         [](const folders& f) {
             std::filesystem::create_symlink(f.outside.file("not_mounted/books"), f.data.file("bookinformation"));
         },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, "无法读取数据文件 bookinformation：链接指向的文件不存在，程序结束。\n"},
        {"a_thousand_records", &vandrel, login,
         [](const folders& f) { make_file(f.data.file("bookinformation"), records(1000), 0644); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, "数据文件 bookinformation 有 1000 条记录，超过上限 999 条，程序结束。\n"},
        {"fifteen_hundred_records", &ostrel, "",
         [](const folders& f) { make_file(f.data.file("bookinformation"), records(1500) + "partial", 0644); },
         [](folder_state& data, folder_state&, uid_t user) { data["bookinformation.lock"] = new_empty_file(user); },
         1, "数据文件 bookinformation 有 1500 条记录，超过上限 999 条，程序结束。\n"},
        {"fifo_as_lock_file", &ostrel, "",
         [](const folders& f) { ASSERT_EQ(mkfifo(f.data.file("bookinformation.lock").c_str(), 0644), 0); },
         [](folder_state&, folder_state&, uid_t) {},
         1, "无法锁定数据文件 bookinformation：锁文件不是普通文件，程序结束。\n"},
        {"lock_file_the_user_may_not_open", &ostrel, "",
         [](const folders& f) {
             make_file(f.data.file("bookinformation"), image(beta), 0644);
             make_file(f.data.file("bookinformation.lock"), "", 0);
         },
         [](folder_state&, folder_state&, uid_t) {},
         1, "无法锁定数据文件 bookinformation：没有写入权限，程序结束。\n", true},
    };
}

class DataFolder : public ::testing::TestWithParam<folder_case> {
protected:
    void SetUp() override { umask(022); }
};

TEST_P(DataFolder, SaysWhatItMustAndLeavesEveryFileAsItMust) {
    const folder_case& c = GetParam();
    if (c.needs_root && !running_as_root()) GTEST_SKIP() << "only the administrator can give a file away";
    case_folders f(c.make, c.unprivileged);
    folder_state expected_data = state_of(f.data.path());
    folder_state expected_outside = state_of(f.outside.path());
    c.after(expected_data, expected_outside, f.user);

    program_run run = f.run(*c.program, c.input);

    EXPECT_EQ(run.status, c.status);
    if (!c.refusal.empty()) {
        EXPECT_EQ(run.errors, c.refusal);  // one line, before the welcome: nothing else was shown
        EXPECT_EQ(run.output, "");
    } else {
        EXPECT_NE(run.output.find(greeting_start), std::string::npos);
        EXPECT_EQ(run.output.find("保存失败"), std::string::npos);
        EXPECT_EQ(run.errors, "");
    }
    EXPECT_EQ(state_of(f.data.path()), expected_data);
    EXPECT_EQ(state_of(f.outside.path()), expected_outside);
}

INSTANTIATE_NAMED_CASES(Files, DataFolder, folder_cases());

// --- a folder nothing can be saved in --------------------------------------------------------------------

// Read-only for the user who runs the program: the administrator's folder, or one the user may not write.
void make_read_only_for_the_program(const std::string& folder) {
    std::filesystem::permissions(folder, static_cast<std::filesystem::perms>(running_as_root() ? 0755 : 0555));
}

struct failed_save_case {
    const char* name;
    const std::string* program;
    std::string input;  // a key follows each failed save, for its pause
};

class ReadOnlyFolder : public ::testing::TestWithParam<failed_save_case> {
protected:
    void SetUp() override { umask(022); }
};

TEST_P(ReadOnlyFolder, EveryFailedSaveStaysOnTheScreenUntilAKey) {
    const failed_save_case& c = GetParam();
    scratch_folder data;
    make_file(data.file("bookinformation"), images({alpha, beta}), 0644);
    make_read_only_for_the_program(data.path());
    folder_state before = state_of(data.path());

    as_unprivileged_user runner(*c.program);
    program_run run = run_program(runner.path(), c.input, data.path());
    std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all);

    EXPECT_EQ(run.status, 0);
    // The line, the pause prompt, and only then the next screen's clear.
    const std::string failed = "保存失败：没有写入权限，图书信息仍在内存中。\n" + pause_text + "\f";
    EXPECT_NE(run.output.find(failed), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(failed), run.output.rfind(failed));  // one save, one pause
    EXPECT_EQ(state_of(data.path()), before);  // not even a lock file
}

const failed_save_case failed_save_cases[] = {
    {"vandrel_entry", &vandrel, login + one_book + "x"},
    {"vandrel_sort", &vandrel, login + "5" "x" "k"},
    {"vandrel_deletion", &vandrel, login + "6" "1\nNope\n0\n" "x"},
    {"ostrel_entry", &ostrel, one_book + "x"},
    {"ostrel_sort", &ostrel, "5" "x" "k"},
    {"ostrel_deletion", &ostrel, "6" "1\nNope\n0\n" "x"},
    {"ostrel_modification_given_up", &ostrel, "7" "Nope\n1\n" "x"},
};
INSTANTIATE_NAMED_CASES(Dialogues, ReadOnlyFolder, failed_save_cases);

// --- the password setting -----------------------------------------------------------------------------------

// "123456" hashed at the method's lowest cost: a valid setting, so that only who may write it can count.
const std::string cheap_setting = "$y$j75$/lmo9Sl2.8O.M8icjFthe1$inKGe9Q/Lr4c/gwL9XaZNzBoUnjRZ3VYdX2/dLQHaD1\n";
const std::string setting_file = "vandrel.passwd";

struct setting_case {
    const char* name;
    std::function<void(const folders&)> make;
    std::string why;  // the reason both programs give, between the file's name and the ending
    bool unprivileged = false;
    bool needs_root = false;
    std::string linked_target{};  // a link's target in the second folder, where vandrel-passwd's lock goes
};

std::vector<setting_case> setting_cases() {
    return {
        {"dangling_link",
         [](const folders& f) {
             std::filesystem::create_symlink(f.outside.file("not_mounted/vandrel.passwd"), f.data.file(setting_file));
         },
         "密码设置文件 vandrel.passwd 是指向不存在的文件的链接，"},
        {"writable_by_everyone", [](const folders& f) { make_file(f.data.file(setting_file), cheap_setting, 0666); },
         "密码设置文件 vandrel.passwd 可被其他用户修改，不能信任，"},
        {"writable_by_the_group", [](const folders& f) { make_file(f.data.file(setting_file), cheap_setting, 0620); },
         "密码设置文件 vandrel.passwd 可被其他用户修改，不能信任，"},
        {"link_to_a_file_everyone_may_write",
         [](const folders& f) {
             make_file(f.outside.file("shared"), cheap_setting, 0666);
             std::filesystem::create_symlink(f.outside.file("shared"), f.data.file(setting_file));
         },
         "密码设置文件 vandrel.passwd 可被其他用户修改，不能信任，", false, false, "shared"},
        {"another_users_file",
         [](const folders& f) {
             make_file(f.data.file(setting_file), cheap_setting, 0600);
             ASSERT_EQ(chown(f.data.file(setting_file).c_str(), nobody, nobody), 0);
         },
         "密码设置文件 vandrel.passwd 属于其他用户，不能信任，", false, true},
        {"fifo", [](const folders& f) { ASSERT_EQ(mkfifo(f.data.file(setting_file).c_str(), 0600), 0); },
         "密码设置文件 vandrel.passwd 不是普通文件，"},
        {"folder", [](const folders& f) { std::filesystem::create_directory(f.data.file(setting_file)); },
         "密码设置文件 vandrel.passwd 不是普通文件，"},
        {"unreadable", [](const folders& f) { make_file(f.data.file(setting_file), cheap_setting, 0200); },
         "无法读取密码设置文件 vandrel.passwd，", true},
    };
}

class UntrustedSetting : public ::testing::TestWithParam<setting_case> {
protected:
    void SetUp() override { umask(022); }
};

TEST_P(UntrustedSetting, StopsBothProgramsBeforeAnythingElse) {
    const setting_case& c = GetParam();
    if (c.needs_root && !running_as_root()) GTEST_SKIP() << "only the administrator can give a file away";
    struct run_of {
        const std::string* program;
        std::string keys;
        std::string ending;
        std::string lock_file;
        bool beside_the_target;
    } runs[] = {
        {&vandrel, login, "程序结束。\n", "bookinformation.lock", false},
        {&passwd, "654321\r654321\r", "密码未修改。\n", setting_file + ".lock", !c.linked_target.empty()},
    };
    for (const run_of& r : runs) {
        SCOPED_TRACE(*r.program);
        case_folders f(c.make, c.unprivileged);
        folder_state expected_data = state_of(f.data.path());
        folder_state expected_outside = state_of(f.outside.path());
        if (r.beside_the_target) expected_outside[c.linked_target + ".lock"] = new_empty_file(f.user);
        else expected_data[r.lock_file] = new_empty_file(f.user);

        program_run run = f.run(*r.program, r.keys);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, c.why + r.ending);  // no welcome, no prompt: that one line alone
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(state_of(f.data.path()), expected_data);
        EXPECT_EQ(state_of(f.outside.path()), expected_outside);
    }
}

INSTANTIATE_NAMED_CASES(PasswordFile, UntrustedSetting, setting_cases());

TEST(PasswordFile, ALinkedSettingIsUsedAndKeptAndNoPlantedLinkIsFollowed) {
    umask(022);
    scratch_folder data;
    scratch_folder outside;
    ASSERT_EQ(run_program(passwd, "abcdef\rabcdef\r", outside.path()).status, 0);
    std::filesystem::create_symlink(outside.file(setting_file), data.file(setting_file));
    make_file(outside.file("victim"), "not a setting", 0644);
    std::filesystem::create_symlink(outside.file("victim"), data.file(setting_file + ".tmp"));
    EXPECT_NE(run_program(vandrel, "abcdef", data.path()).output.find("8.退出系统"), std::string::npos);

    std::string old_setting = read_file_bytes(outside.file(setting_file));
    program_run run = run_program(passwd, "654321\r654321\r", data.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.ends_with("密码已修改。\n"));
    folder_state now = state_of(data.path());
    EXPECT_EQ(now[setting_file].kind, "link");  // the link stays, its target takes the new setting
    EXPECT_EQ(now[setting_file + ".tmp"].bytes, outside.file("victim"));
    EXPECT_EQ(read_file_bytes(outside.file("victim")), "not a setting");
    folder_state target = state_of(outside.path());
    EXPECT_EQ(target[setting_file].kind, "file");
    EXPECT_EQ(target[setting_file].mode, 0600u);
    EXPECT_NE(target[setting_file].bytes, old_setting);
    EXPECT_TRUE(target.contains(setting_file + ".lock"));
    EXPECT_NE(run_program(vandrel, "654321", data.path()).output.find("8.退出系统"), std::string::npos);
}

// --- two programs on one folder -----------------------------------------------------------------------------

struct program_pair {
    const char* name;
    const std::string* first;
    const std::string* second;
};

// The menu's last line in each program, once it is on the screen.
std::string menu_shown(const std::string& program) {
    return program == brinnet ? "7.图书信息的修改" : "8.退出系统";
}

std::string data_file_of(const std::string& program) {
    return program == brinnet ? prototype_file : "bookinformation";
}

// Starts `program` in the folder and waits until its menu is up.
void open_menu(program_in_progress& running, const std::string& program) {
    if (program == vandrel) {
        ASSERT_TRUE(running.wait_for("请输入六位数密码"));
        running.type(login);
    }
    ASSERT_TRUE(running.wait_for(menu_shown(program)));
}

class TwoPrograms : public ::testing::TestWithParam<program_pair> {
protected:
    void SetUp() override { umask(022); }
};

TEST_P(TwoPrograms, TheSecondSaysSoAndChangesNothing) {
    const program_pair& p = GetParam();
    scratch_folder folder;
    std::string data_file = data_file_of(*p.first);
    make_file(folder.file(data_file), *p.first == brinnet ? image(beta).substr(0, 104) : image(beta), 0644);
    {
        program_in_progress first(*p.first, folder.path());
        open_menu(first, *p.first);
        folder_state before = state_of(folder.path());

        program_run second = run_program(*p.second, *p.second == vandrel ? login + one_book : one_book, folder.path());
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.errors, "数据文件 " + (*p.first == brinnet ? std::string("图书信息管理系统.txt") : data_file) +
                                     " 已在另一个程序中打开，程序结束。\n");
        EXPECT_EQ(second.output, "");
        EXPECT_EQ(state_of(folder.path()), before);

        // The first goes on as if nothing had happened: its save goes through.
        first.type(one_book);
        EXPECT_EQ(first.finish(), 0);
    }
    std::string saved = read_file_bytes(folder.file(data_file));
    EXPECT_EQ(saved, *p.first == brinnet ? image(alpha).substr(0, 104) : image(beta) + image(alpha));

    // Once the first has ended, the second opens the catalogue.
    program_run later = run_program(*p.second, *p.second == vandrel ? login : "", folder.path());
    EXPECT_EQ(later.status, 0);
    EXPECT_NE(later.output.find(menu_shown(*p.second)), std::string::npos);
}

TEST_P(TwoPrograms, AKilledFirstFreesTheFolder) {
    const program_pair& p = GetParam();
    scratch_folder folder;
    {
        program_in_progress first(*p.first, folder.path());
        open_menu(first, *p.first);
    }  // killed with SIGKILL here: no chance to let go of anything itself
    program_run second = run_program(*p.second, *p.second == vandrel ? login + one_book : one_book, folder.path());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.output.find("另一个程序"), std::string::npos);
    EXPECT_EQ(read_file_bytes(folder.file(data_file_of(*p.second))),
              *p.second == brinnet ? image(alpha).substr(0, 104) : image(alpha));
}

const program_pair program_pairs[] = {
    {"vandrel_then_ostrel", &vandrel, &ostrel}, {"ostrel_then_vandrel", &ostrel, &vandrel},
    {"vandrel_twice", &vandrel, &vandrel},      {"ostrel_twice", &ostrel, &ostrel},
    {"brinnet_twice", &brinnet, &brinnet},
};
INSTANTIATE_NAMED_CASES(OneFolder, TwoPrograms, program_pairs);

// --- a signal amid a dialogue ------------------------------------------------------------------------------

struct ending_case {
    const char* name;
    const std::string* program;
    int signal_number;
    bool read_only = false;  // a folder the program may not write: the save on the way out fails
};

class EndedBySignal : public ::testing::TestWithParam<ending_case> {
protected:
    void SetUp() override { umask(022); }
};

ino_t file_identity(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Three books asked for, two typed whole and the third half: the two are saved before the signal ends
// the program, the half-typed one is not, and one line says how many live books the file now holds (or
// why the save failed, the file left as it was).
void end_amid_an_entry(const ending_case& c) {
    scratch_folder data;
    const std::string before = image(deleted(delta)) + image(gamma_book);
    make_file(data.file("bookinformation"), before, 0644);
    // Read-only for the user who runs the program: the administrator's folder, or one the user may not write.
    if (c.read_only) std::filesystem::permissions(data.path(), static_cast<std::filesystem::perms>(running_as_root() ? 0755 : 0555));
    as_unprivileged_user runner(*c.program);
    {
        program_in_progress running(c.read_only ? runner.path() : *c.program, data.path());
        open_menu(running, *c.program);
        running.type("1" "3\n" + typed(alpha) + typed(beta) + "Half\nTyped\n");
        ASSERT_TRUE(running.wait_for("请输入分类号:", 3));
        EXPECT_EQ(running.end_by(c.signal_number), 128 + c.signal_number);
        const std::string& shown = running.output();
        if (c.read_only) {
            EXPECT_NE(shown.find("请输入分类号:\n程序结束前保存失败：没有写入权限，未保存的图书信息已丢失。\n"), std::string::npos)
                << shown;
            EXPECT_EQ(read_file_bytes(data.file("bookinformation")), before);
        } else {
            EXPECT_NE(shown.find("请输入分类号:\n程序结束前已保存 3 本图书。\n"), std::string::npos) << shown;
            EXPECT_EQ(read_file_bytes(data.file("bookinformation")), before + image(alpha) + image(beta));
        }
        EXPECT_EQ(shown.find("程序结束前"), shown.rfind("程序结束前"));  // said once
    }
    std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all);
}

TEST_P(EndedBySignal, AmidAnEntryKeepsTheBooksAccepted) { end_amid_an_entry(GetParam()); }

class EndedBySignalInReadOnlyFolder : public EndedBySignal {};

TEST_P(EndedBySignalInReadOnlyFolder, AmidAnEntrySaysWhyNothingWasKept) { end_amid_an_entry(GetParam()); }

// With nothing the file lacks (at the menu, or once an entry was saved), the signal ends the program at
// once: no save, no word.
TEST_P(EndedBySignal, WithNothingUnsavedWritesNothing) {
    const ending_case& c = GetParam();
    scratch_folder data;
    make_file(data.file("bookinformation"), image(gamma_book), 0644);
    ino_t identity = file_identity(data.file("bookinformation"));
    {
        program_in_progress running(*c.program, data.path());
        open_menu(running, *c.program);
        EXPECT_EQ(running.end_by(c.signal_number), 128 + c.signal_number);
        EXPECT_EQ(running.output().find("程序结束前"), std::string::npos);
    }
    EXPECT_EQ(file_identity(data.file("bookinformation")), identity);  // a save would have replaced it
    {
        program_in_progress running(*c.program, data.path());
        open_menu(running, *c.program);
        running.type(one_book);
        ASSERT_TRUE(running.wait_for(menu_shown(*c.program), 2));
        identity = file_identity(data.file("bookinformation"));
        EXPECT_EQ(running.end_by(c.signal_number), 128 + c.signal_number);
        EXPECT_EQ(running.output().find("程序结束前"), std::string::npos);
    }
    EXPECT_EQ(file_identity(data.file("bookinformation")), identity);
    EXPECT_EQ(read_file_bytes(data.file("bookinformation")), image(gamma_book) + image(alpha));
}

const ending_case ending_cases[] = {
    {"vandrel_TERM", &vandrel, SIGTERM},
    {"vandrel_INT", &vandrel, SIGINT},
    {"vandrel_HUP", &vandrel, SIGHUP},
    {"ostrel_TERM", &ostrel, SIGTERM},
    {"ostrel_HUP", &ostrel, SIGHUP},
};
INSTANTIATE_NAMED_CASES(Pipe, EndedBySignal, ending_cases);

const ending_case read_only_ending_cases[] = {
    {"vandrel_TERM", &vandrel, SIGTERM, true},
    {"ostrel_INT", &ostrel, SIGINT, true},
};
INSTANTIATE_TEST_SUITE_P(Pipe, EndedBySignalInReadOnlyFolder, ::testing::ValuesIn(read_only_ending_cases), name_of_case{});

// --- leaving after a failed save ------------------------------------------------------------------------------

const std::string save_refused = "保存失败：没有写入权限，图书信息仍在内存中。\n";
const std::string leave_question = save_refused + "是否仍要退出？\n1.是\t0.否\n";
const std::string farewell_start = "\f\n\n\n\t\t\t\t感\t谢";

std::size_t times_in(const std::string& text, const std::string& part) {
    std::size_t times = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++times;
    return times;
}

struct leaving_case {
    const char* name;
    const std::string* program;
};

class LeavingAfterFailedSave : public ::testing::TestWithParam<leaving_case> {
protected:
    void SetUp() override { umask(022); }
};

// The folder turns read-only while the program runs: key 8 tries once more and asks; 0 goes back to the
// menu, and once the folder is mended key 8 saves the book and leaves.
TEST_P(LeavingAfterFailedSave, AsksAndSavesOnceTheFolderIsMended) {
    const leaving_case& c = GetParam();
    scratch_folder data;
    give_to_unprivileged_user(data.path());
    as_unprivileged_user runner(*c.program);
    {
        program_in_progress running(runner.path(), data.path());
        open_menu(running, *c.program);
        std::filesystem::permissions(data.path(), static_cast<std::filesystem::perms>(0555));
        running.type(one_book);
        ASSERT_TRUE(running.wait_for(save_refused));
        running.type("x");
        ASSERT_TRUE(running.wait_for(menu_shown(*c.program), 2));

        running.type("8");
        ASSERT_TRUE(running.wait_for(leave_question));
        EXPECT_EQ(running.output().find(farewell_start), std::string::npos);
        EXPECT_FALSE(file_exists(data.file("bookinformation")));

        running.type("0");
        ASSERT_TRUE(running.wait_for(menu_shown(*c.program), 3));
        std::filesystem::permissions(data.path(), static_cast<std::filesystem::perms>(0755));
        running.type("8");
        ASSERT_TRUE(running.wait_for(farewell_start));
        EXPECT_EQ(running.finish(), 0);
        EXPECT_EQ(times_in(running.output(), leave_question), 1u);  // the mended folder took the save at once
    }
    EXPECT_EQ(read_file_bytes(data.file("bookinformation")), image(alpha));
}

// Through a pipe, with a folder the program can never write: other keys are read again, 1 leaves without
// the file.
TEST_P(LeavingAfterFailedSave, OneLeavesWithoutTheFile) {
    const leaving_case& c = GetParam();
    scratch_folder data;
    make_file(data.file("bookinformation"), image(beta), 0644);
    make_read_only_for_the_program(data.path());
    folder_state before = state_of(data.path());

    as_unprivileged_user runner(*c.program);
    std::string start = *c.program == vandrel ? login : "";
    program_run run = run_program(runner.path(), start + one_book + "x" "8" "x7" "1", data.path());
    std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all);

    EXPECT_EQ(run.status, 0);
    std::size_t asked = run.output.find(leave_question);
    ASSERT_NE(asked, std::string::npos) << run.output;
    // Neither x nor 7 is a menu key here: the farewell follows the question, with nothing between.
    EXPECT_EQ(run.output.substr(asked + leave_question.size(), farewell_start.size()), farewell_start);
    EXPECT_EQ(times_in(run.output, save_refused), 2u);  // the entry's save, and the one try more
    EXPECT_EQ(state_of(data.path()), before);
}

// With nothing left unsaved, key 8 leaves at once, even where nothing could be written.
TEST_P(LeavingAfterFailedSave, NothingUnsavedLeavesAtOnce) {
    const leaving_case& c = GetParam();
    scratch_folder data;
    make_file(data.file("bookinformation"), image(beta), 0644);
    make_read_only_for_the_program(data.path());

    as_unprivileged_user runner(*c.program);
    std::string start = *c.program == vandrel ? login : "";
    program_run run = run_program(runner.path(), start + "2" "x" "8", data.path());
    std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("保存失败"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(farewell_start), std::string::npos) << run.output;
}

// vandrel's sort writes only its live books: the try at key 8 writes what the failed save was to write.
TEST(LeavingAfterFailedSave, TheRetryWritesWhatTheFailedSortWasToWrite) {
    scratch_folder data;
    make_file(data.file("bookinformation"), images({deleted(beta), alpha}), 0644);
    give_to_unprivileged_user(data.path());
    as_unprivileged_user runner(vandrel);
    {
        program_in_progress running(runner.path(), data.path());
        open_menu(running, vandrel);
        std::filesystem::permissions(data.path(), static_cast<std::filesystem::perms>(0555));
        running.type("5");
        ASSERT_TRUE(running.wait_for(save_refused));
        running.type("x" "k");
        ASSERT_TRUE(running.wait_for(menu_shown(vandrel), 2));
        std::filesystem::permissions(data.path(), static_cast<std::filesystem::perms>(0755));
        running.type("8");
        ASSERT_TRUE(running.wait_for(farewell_start));
        EXPECT_EQ(running.finish(), 0);
    }
    EXPECT_EQ(read_file_bytes(data.file("bookinformation")), image(alpha));
}

const leaving_case leaving_cases[] = {{"vandrel", &vandrel}, {"ostrel", &ostrel}};
INSTANTIATE_NAMED_CASES(KeyEight, LeavingAfterFailedSave, leaving_cases);

}  // namespace
