// vandrel-passwd's dialogue: the new password typed twice, in at most three tries, then saved as the
// setting (take_password_setting_for_change_or_exit first). Ends the program: status 0 when the password
// is changed, 1 when it is not.
#pragma once

[[noreturn]] void change_password();
