// The password setting file and the hashing behind it.
#include "login/password_hash.h"
#include "login/password_setting.h"
#include "support/in_scratch_folder.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using PasswordSettingTest = in_scratch_folder;

TEST_F(PasswordSettingTest, WithoutAFileTheDefaultAccepts123456Only) {
    ASSERT_EQ(load_password_setting(), setting_state::ready);
    EXPECT_TRUE(password_accepts("123456"));
    // The near misses cover a prefix, one digit more at either end and a changed last digit, so a
    // comparison cut to the shorter or to the first six characters would fail here.
    for (const char* other : {"", "12345", "1234567", "654321", "123457", "0123456"}) EXPECT_FALSE(password_accepts(other)) << other;
    EXPECT_FALSE(file_exists(password_file_name));  // loading writes nothing
}

TEST_F(PasswordSettingTest, ASavedPasswordIsASaltedHashLineForTheOwnerAlone) {
    ASSERT_EQ(save_password_setting("654321"), file_error::none);
    std::string first = read_file_bytes(password_file_name);
    EXPECT_TRUE(first.starts_with("$y$")) << first;  // yescrypt
    ASSERT_TRUE(first.ends_with("\n"));
    // With the line end checked above, finding the first one at the last byte proves the file is
    // exactly one line.
    EXPECT_EQ(first.find('\n'), first.size() - 1);
    EXPECT_EQ(first.find("654321"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(stat(password_file_name, &status), 0);
    // The mask drops the file type bits that st_mode also carries, leaving only the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(file_exists(std::string(password_file_name) + ".tmp"));

    // password_accepts is handed no setting, so the tests load after changing the file and before
    // asking it.
    ASSERT_EQ(load_password_setting(), setting_state::ready);
    EXPECT_TRUE(password_accepts("654321"));
    EXPECT_FALSE(password_accepts("123456"));
    EXPECT_FALSE(password_accepts("65432"));

    // The same password saved twice must give two different lines; equal ones would mean the salt
    // was reused.
    ASSERT_EQ(save_password_setting("654321"), file_error::none);
    EXPECT_NE(read_file_bytes(password_file_name), first);  // a fresh salt each time
}

TEST_F(PasswordSettingTest, OnlyOneWholeHashLineIsASetting) {
    ASSERT_EQ(save_password_setting("abcdef"), file_error::none);
    std::string saved = read_file_bytes(password_file_name);
    std::string hash = saved.substr(0, saved.size() - 1);
    // Cuts at the last '$', so the method, its parameters and the salt remain but the hash part is
    // gone.
    std::string salt = hash.substr(0, hash.rfind('$'));
    std::string changed = hash;
    // Picks 'b' where an 'a' stands and 'a' elsewhere, so the character always changes while the
    // length and form stay those of a hash.
    changed[changed.size() - 3] = changed[changed.size() - 3] == 'a' ? 'b' : 'a';

    struct {
        const char* name;
        std::string content;
        setting_state state;
    } cases[] = {
        {"the line", hash + "\n", setting_state::ready},
        {"no line end", hash, setting_state::ready},
        {"an editor's line end", hash + "\r\n", setting_state::ready},
        {"empty", "", setting_state::invalid},
        {"an empty line", "\n", setting_state::invalid},
        {"the password in clear", "abcdef\n", setting_state::invalid},
        {"a second line", hash + "\n" + hash + "\n", setting_state::invalid},
        {"a blank before", " " + hash + "\n", setting_state::invalid},
        {"cut short", hash.substr(0, hash.size() - 4) + "\n", setting_state::invalid},
        {"the salt alone", salt + "\n", setting_state::invalid},
        {"a NUL inside", hash.substr(0, 10) + std::string(1, '\0') + hash.substr(10) + "\n", setting_state::invalid},
        {"a legacy DES hash", "abJnggxhB/yWI\n", setting_state::invalid},
        {"a legacy MD5 hash", "$1$saltsalt$qjXMvbEw8oaL.CzflDugX/\n", setting_state::invalid},
        {"very long", std::string(5000, 'a'), setting_state::invalid},
        {"another hash, same form", changed + "\n", setting_state::ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row overwrites the whole file, so the load below sees that row's bytes and nothing
        // of the row before.
        write_file_bytes(password_file_name, c.content);
        EXPECT_EQ(load_password_setting(), c.state);
        EXPECT_FALSE(password_accepts("123456"));  // never the default once a file is there
        // Both conditions are needed: the row with a second line starts with the hash but is
        // invalid, and the changed hash is ready but belongs to no "abcdef".
        EXPECT_EQ(password_accepts("abcdef"), c.content.starts_with(hash) && c.state == setting_state::ready);
    }
}

TEST_F(PasswordSettingTest, AFileThatCannotBeOpenedIsNoSetting) {
    std::filesystem::create_symlink(password_file_name, password_file_name);  // a loop: open fails, the name is taken
    // Taking the failed open for a missing file would bring the default back, and 123456 would
    // then be accepted.
    EXPECT_EQ(load_password_setting(), setting_state::not_regular);
    EXPECT_FALSE(password_accepts("123456"));
}

TEST_F(PasswordSettingTest, AFailedSaveLeavesNothingBehind) {
    std::filesystem::create_directory(password_file_name);  // the new file cannot take its place
    EXPECT_NE(save_password_setting("654321"), file_error::none);
    EXPECT_TRUE(std::filesystem::is_directory(password_file_name));
    std::vector<std::string> names;  // no temporary file stays behind
    // The iterator leaves out "." and "..", so the one name expected below is the folder's whole
    // content.
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{password_file_name});
    // A folder under the setting's name gets the same answer as the looping link, not that of a
    // damaged line.
    EXPECT_EQ(load_password_setting(), setting_state::not_regular);
}

TEST(PasswordHash, TheDefaultIsAValidHashOf123456) {
    EXPECT_TRUE(password_hash_is_valid(default_password_hash()));
    // Checked directly against the hash, without a load or a file, so a failure here points to the
    // built-in hash or the hashing.
    EXPECT_TRUE(password_matches("123456", default_password_hash()));
    EXPECT_EQ(std::string(default_password_hash()).find("123456"), std::string::npos);
}

}  // namespace
