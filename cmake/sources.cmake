# Every source of the suite by room, as paths from the top of the tree: the one list that the programs,
# the tests and the fuzz build take their files from. What lives in each room is in the README's Layout.

# Text: the GBK byte rules and the one converter between GBK and the terminal's, a file's or the wide
# characters' character set, over iconv on POSIX and over the Windows API on Windows; how a typed text finds
# the texts it is a part or the initials of, over the table of pinyin initials generated from Unihan.
set(text_sources src/text/charset.cpp src/text/text_match.cpp src/text/pinyin_initials_table.cpp)
# On POSIX the conversion between GBK and UTF-8 goes by a table made from iconv's GBK.
set(text_posix_sources src/text/charset_posix.cpp src/text/gbk_table.cpp src/text/gbk_table_conversion.cpp)
set(text_windows_sources src/text/charset_windows.cpp)

# The book store: the record, the table (built once per table size), the data file and the whole-file access.
set(store_sources src/store/book_record.cpp src/store/data_file.cpp)
# The whole-file layer's common half, over the table of the platform's file calls.
list(APPEND store_sources src/store/whole_file.cpp)
set(store_posix_sources src/store/whole_file_posix.cpp)
set(store_windows_sources src/store/whole_file_windows.cpp)
set(book_table_sources src/store/book_table.cpp)
set(csv_store_sources src/store/csv_rows.cpp src/store/csv_file.cpp)
# vandrel-csv's look-up of books from the shell, and its check of an import against the books already there.
set(csv_operations_sources src/operations/book_lookup.cpp src/operations/import_doubles.cpp)

# The console: its platform-independent half, then each platform's terminal behind console/platform.h.
set(console_sources src/console/console.cpp src/console/menu.cpp src/console/screens.cpp
  src/console/decimal_text.cpp)
# What a typed line may hold, by the field it is for, and what Tab completes it to: the same rules at both
# platforms' line editors.
set(line_rules_sources src/console/terminal/line_rules.cpp src/console/terminal/completion.cpp)
# The POSIX terminal's parts that are tested alone, and the terminal that puts them together.
set(terminal_parts_posix_sources
  src/console/terminal/key_sequence.cpp
  src/console/terminal/screen_record.cpp
  src/console/terminal/colour_probe_posix.cpp
  src/console/terminal/typed_keys_posix.cpp
  ${line_rules_sources})
set(terminal_posix_sources ${terminal_parts_posix_sources}
  src/console/terminal/terminal_posix.cpp)
# The line editor at a terminal (libedit) for the programs; the tools, which read no typed line, link none.
set(line_editor_posix_sources src/console/terminal/line_editor_posix.cpp)
# libedit, loaded when a line is first edited at a terminal.
set(libedit_loader_posix_sources src/console/terminal/libedit_loader_posix.cpp)
set(line_editor_none_posix_sources src/console/terminal/line_editor_none_posix.cpp)
set(terminal_windows_sources src/console/terminal/terminal_windows.cpp ${line_rules_sources})

# The password gate and its setting, over each platform's password hashing.
set(login_sources src/login/login.cpp src/login/password_keys.cpp src/login/password_setting.cpp)
set(login_posix_sources src/login/password_hash_posix.cpp)
set(login_windows_sources src/login/password_hash_windows.cpp)
# vandrel-passwd's dialogue of the new password.
set(password_change_sources src/login/password_change.cpp)

# The book operations: the dialogues of one record, what the user is told of the catalogue's file, and the
# dialogues behind the menu keys.
set(record_dialogues_sources src/operations/record_dialogues.cpp)
set(catalogue_file_sources src/operations/catalogue_file.cpp src/operations/catalogue_messages.cpp)
set(operations_sources
  src/operations/catalogue_completions.cpp
  src/operations/entry.cpp
  src/operations/listing_search.cpp
  src/operations/sorting.cpp
  src/operations/deletion.cpp
  src/operations/modification.cpp)

# The prototype's own record, table, file and dialogues.
set(prototype_sources src/editions/prototype_store.cpp src/editions/prototype_dialogues.cpp)
# What each of the four programs differs by: its file, welcome, menu and keys; each program links its own.
set(vandrel_edition_source src/editions/vandrel_edition.cpp)
set(ostrel_edition_source src/editions/ostrel_edition.cpp)
set(pellory_edition_source src/editions/pellory_edition.cpp)
set(brinnet_edition_source src/editions/brinnet_edition.cpp)

# The programs' entry points, and the tools' answers to --help and --version.
set(tool_options_sources src/programs/tool_options.cpp)
# The tools' arguments from the wide command line on Windows (on POSIX they are argv itself).
set(tool_arguments_windows_sources src/programs/tool_arguments_windows.cpp)
set(vandrel_main_source src/programs/vandrel_main.cpp)
set(ostrel_main_source src/programs/ostrel_main.cpp)
set(pellory_main_source src/programs/pellory_main.cpp)
set(brinnet_main_source src/programs/brinnet_main.cpp)
set(vandrel_passwd_main_source src/programs/vandrel_passwd_main.cpp)
set(vandrel_csv_main_source src/programs/vandrel_csv_main.cpp)
# The one start of the four programs, from the command line to the menu loop of their edition.
set(catalogue_start_sources src/programs/catalogue_start.cpp)
# vandrel-csv's commands: the export, the import and the look-up, with all they say.
set(csv_commands_sources src/operations/csv_commands.cpp)
# vandrel-csv's usage and the reading of its command line.
set(csv_command_line_source src/programs/csv_command_line.cpp)
