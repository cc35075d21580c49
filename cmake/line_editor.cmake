# The line editor behind a terminal's line reads. The four programs edit a typed line with libedit (BSD
# licence); the tools read no typed line and link no line-editing or terminal library: their terminal is
# driven the same, a line read (none is) in the terminal's own modes. On Windows the console edits.
add_library(console_line_editor INTERFACE)
add_library(console_no_line_editor INTERFACE)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)
  # libedit is loaded at the first line edited at a terminal (libedit_loader_posix.cpp), not linked: its
  # headers only. The Debian package still depends on it, which dpkg-shlibdeps cannot see.
  add_library(line_editor_posix OBJECT ${line_editor_posix_sources} ${libedit_loader_posix_sources})
  target_link_libraries(line_editor_posix PUBLIC text_conversion)
  target_include_directories(line_editor_posix PUBLIC ${src} PRIVATE ${LIBEDIT_INCLUDE_DIRS})
  target_compile_options(line_editor_posix PRIVATE ${LIBEDIT_CFLAGS_OTHER})
  target_sources(console_line_editor INTERFACE $<TARGET_OBJECTS:line_editor_posix>)
  target_link_libraries(console_line_editor INTERFACE ${CMAKE_DL_LIBS})
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libedit2")

  add_library(line_editor_none_posix OBJECT ${line_editor_none_posix_sources})
  target_include_directories(line_editor_none_posix PUBLIC ${src})
  target_sources(console_no_line_editor INTERFACE $<TARGET_OBJECTS:line_editor_none_posix>)
endif()
