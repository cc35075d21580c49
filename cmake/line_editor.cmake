# The line editor behind a terminal's line reads. The four programs edit a typed line with libedit (BSD
# licence); the tools read no typed line and link no line-editing or terminal library: their terminal is
# driven the same, a line read (none is) in the terminal's own modes. On Windows the console edits.
add_library(console_line_editor INTERFACE)
add_library(console_no_line_editor INTERFACE)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)
  add_library(line_editor_posix OBJECT ${line_editor_posix_sources})
  target_link_libraries(line_editor_posix PUBLIC text_conversion PRIVATE PkgConfig::LIBEDIT)
  target_include_directories(line_editor_posix PUBLIC ${src})
  target_sources(console_line_editor INTERFACE $<TARGET_OBJECTS:line_editor_posix>)
  target_link_libraries(console_line_editor INTERFACE PkgConfig::LIBEDIT)

  add_library(line_editor_none_posix OBJECT ${line_editor_none_posix_sources})
  target_include_directories(line_editor_none_posix PUBLIC ${src})
  target_sources(console_no_line_editor INTERFACE $<TARGET_OBJECTS:line_editor_none_posix>)
endif()
