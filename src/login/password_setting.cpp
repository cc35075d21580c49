#include "login/password_setting.h"

#include "console/console.h"
#include "login/password_hash.h"

#include <cstring>
#include <span>

namespace {

// The hash in force, as a NUL-ended text.
char setting[password_hash_size];

// The hash line without its line end ("\n", or "\r\n" from an editor); false when it is not one line.
bool take_line(const unsigned char* bytes, std::size_t size, char* line, std::size_t room) {
    if (size > 0 && bytes[size - 1] == '\n') --size;
    if (size > 0 && bytes[size - 1] == '\r') --size;
    if (size == 0 || size >= room) return false;
    for (std::size_t k = 0; k < size; ++k)
        if (bytes[k] == '\0' || bytes[k] == '\n' || bytes[k] == '\r') return false;
    std::memcpy(line, bytes, size);
    line[size] = '\0';
    return true;
}

setting_state state_of_unread_file(file_error error) {
    switch (error) {
    case file_error::dangling_link: return setting_state::dangling_link;
    case file_error::not_regular: return setting_state::not_regular;
    case file_error::too_large: return setting_state::invalid;  // far longer than any hash line
    default: return setting_state::unreadable;
    }
}

}  // namespace

setting_state load_password_setting() {
    setting[0] = '\0';  // a setting that failed to load accepts nothing
    unsigned char content[password_hash_size + 2];  // one more byte than any valid line and its "\r\n"
    whole_file_read file = read_whole_file(password_file_name, content);
    if (file.error == file_error::missing) {
        std::strcpy(setting, default_password_hash());
        return setting_state::ready;
    }
    // Who may have written the file counts before what it holds.
    if (file.error == file_error::none || file.error == file_error::too_large) {
        if (file.foreign_owner) return setting_state::foreign_owner;
        if (file.others_may_write) return setting_state::writable_by_others;
    }
    if (file.error != file_error::none) return state_of_unread_file(file.error);
    char line[password_hash_size];
    if (!take_line(content, file.size, line, sizeof line) || !password_hash_is_valid(line)) return setting_state::invalid;
    std::strcpy(setting, line);
    return setting_state::ready;
}

void report_refused_setting(setting_state state, const char* ending) {
    const char* why = nullptr;  // what is wrong with the file, said after its name
    switch (state) {
    case setting_state::ready: return;
    case setting_state::invalid:
        err_printf("密码设置文件 %s 已损坏，请用 vandrel-passwd 重新设置密码。", password_file_name);
        return;
    case setting_state::unreadable: err_printf("无法读取密码设置文件 %s，%s。", password_file_name, ending); return;
    case setting_state::dangling_link: why = "是指向不存在的文件的链接"; break;
    case setting_state::not_regular: why = "不是普通文件"; break;
    case setting_state::writable_by_others: why = "可被其他用户修改，不能信任"; break;
    case setting_state::foreign_owner: why = "属于其他用户，不能信任"; break;
    }
    err_printf("密码设置文件 %s %s，%s。", password_file_name, why, ending);
}

void load_password_setting_or_exit() {
    setting_state state = load_password_setting();
    if (state == setting_state::ready) return;
    report_refused_setting(state, "程序结束");
    console_exit(1);
}

namespace {

// A refusal before anything is asked goes where the programs' start-up refusals go: standard error.
[[noreturn]] void refuse_change(const char* message) {
    err_puts(message);
    console_exit(1);
}

}  // namespace

void take_password_setting_for_change_or_exit() {
    file_lock lock = lock_whole_file(password_file_name);
    if (lock.state == lock_state::busy) refuse_change("另一个程序正在修改密码设置，密码未修改。");
    if (lock.state == lock_state::failed) refuse_change("无法锁定密码设置文件，密码未修改。");
    setting_state state = load_password_setting();
    if (state != setting_state::ready && state != setting_state::invalid) {
        report_refused_setting(state, "密码未修改");
        console_exit(1);
    }
    if (check_replaceable(password_file_name) != file_error::none) refuse_change(setting_not_written);
}

bool password_accepts(const char* typed) { return setting[0] != '\0' && password_matches(typed, setting); }

file_error save_password_setting(const char* password) {
    char line[password_hash_size + 1];
    if (!make_password_hash(password, line, password_hash_size)) return file_error::other;
    std::size_t length = std::strlen(line);
    line[length++] = '\n';
    return replace_whole_file(password_file_name,
                              std::span(reinterpret_cast<const unsigned char*>(line), length), /*owner_only=*/true);
}
