# Installing the suite like any console program: the manual pages and the licence go with the programs,
# and CPack makes packages of that tree. On Linux: a Debian package (programs in /usr/bin, pages in
# /usr/share/man, the licence as /usr/share/doc/vandrel/copyright, dependencies found by dpkg-shlibdeps)
# and a .tar.gz of the same files. From the windows preset: a .zip of the .exe files, the licence and a
# short Chinese read-me.
include(GNUInstallDirs)

set(VANDREL_MAINTAINER "vandrel maintainers <vandrel@example.org>" CACHE STRING
    "Name and address the packages give as their maintainer")

# The programs of the suite that this tree builds (vandrel-csv may be missing from a build), each with
# what the Windows read-me says of it.
set(program_summary_vandrel "完整的程序：欢迎动画、六位登录密码、八个按键的菜单")
set(program_summary_ostrel "第二版：没有登录密码，与 vandrel 共用目录")
set(program_summary_pellory "只在内存中保存目录的版本，不读写文件")
set(program_summary_brinnet "原型：只能录入和浏览")
set(program_summary_vandrel-passwd "设置 vandrel 的登录密码")
set(program_summary_vandrel-csv "在目录和 CSV 文件之间导出、导入图书")
set(packaged_programs)
foreach(program vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv)
  if(TARGET ${program})
    list(APPEND packaged_programs ${program})
  endif()
endforeach()

set(man_source ${PROJECT_SOURCE_DIR}/man)
set(package_files ${PROJECT_BINARY_DIR}/package-files)

if(WIN32)
  # Notepad and every other Windows editor read the read-me (UTF-8 with its byte-order mark) and the
  # licence with CRLF line ends.
  set(program_lines)
  foreach(program ${packaged_programs})
    string(LENGTH "${program}.exe" width)
    math(EXPR padding "20 - ${width}")
    string(REPEAT " " ${padding} blanks)
    list(APPEND program_lines "  ${program}.exe${blanks}${program_summary_${program}}")
  endforeach()
  # The line ends between the lines are put in as CRLF already: configure_file changes only its own.
  string(JOIN "\r\n" windows_program_lines ${program_lines})
  # How a spreadsheet reads and writes the catalogue, with vandrel-csv.exe.
  string(JOIN "\r\n" windows_csv_section
    "在 bookinformation 所在的文件夹中打开命令提示符："
    "  vandrel-csv --encoding gbk export 图书.csv"
    "把目录导出为 图书.csv，中文 Windows 上的电子表格可以直接打开它。在电子表格中"
    "修改后仍以 CSV 格式保存，再用"
    "  vandrel-csv --encoding gbk --replace import 图书.csv"
    "让这些图书成为整个目录（不加 --replace 时添加到已有图书之后）。有一行不对时"
    "什么也不写，并列出每一个不对的行。导入时请先关闭 vandrel.exe。"
    "在 PowerShell 中写成 .\\vandrel-csv --encoding gbk export 图书.csv。总是在命令中"
    "写出 CSV 文件名，不要用 > 把输出转到文件：Windows PowerShell 5.1 的 > 写成"
    "UTF-16，这样的文件导入时会被拒绝。")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt ${package_files}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${package_files}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${package_files}/README.txt ${package_files}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vandrel-${PROJECT_VERSION}-win64)
  # The programs at the top of the zip: unpacked into the catalogue's folder, they run there.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # The same commit packs to the same zip: its entries dated by the commit, in name order.
  set(CPACK_VANDREL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_dates.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_zip.cmake)
  # Read before the programs are installed: the strip of each .exe writes that time into its header.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_epoch.cmake)
else()
  # The pages as Debian keeps them: gzip at its best compression, without a name or time stamp, so that
  # the same page always packs to the same bytes.
  set(pages)
  foreach(program ${packaged_programs})
    list(APPEND pages ${program}.1)
  endforeach()
  list(APPEND pages bookinformation.5)
  set(compressed_pages)
  foreach(page ${pages})
    set(compressed ${package_files}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${man_source}/${page} ${package_files}/man/${page}
      COMMAND gzip -9nf ${package_files}/man/${page}
      DEPENDS ${man_source}/${page}
      COMMENT "Compressing the manual page ${page}"
      VERBATIM)
    list(APPEND compressed_pages ${compressed})
    string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()

  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${package_files}/changelog @ONLY)
  add_custom_command(OUTPUT ${package_files}/changelog.gz
    COMMAND gzip -9nkf ${package_files}/changelog
    DEPENDS ${package_files}/changelog
    VERBATIM)
  add_custom_target(package_files ALL DEPENDS ${compressed_pages} ${package_files}/changelog.gz)

  # A stripped program keeps no .comment section either (the compiler's name and version, from every
  # object linked in), as Debian strips its packages' programs.
  if(CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${packaged_programs})
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program_destination}/\${program}\")
        endforeach()
      endif()")
  endif()

  set(documents ${CMAKE_INSTALL_DATADIR}/doc/vandrel)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${documents} RENAME copyright)
  install(FILES ${package_files}/changelog.gz DESTINATION ${documents})

  set(CPACK_GENERATOR DEB TGZ)
  # The same commit packs to the same bytes: the staged files dated by the commit.
  set(CPACK_VANDREL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_dates.cmake)
  # The .tar.gz owned by root whoever builds it.
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_tarball.cmake)
endif()

set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VENDOR "The vandrel authors")
set(CPACK_PACKAGE_CONTACT "${VANDREL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console catalogue of books in Simplified Chinese")
set(tools "the password tool vandrel-passwd")
if(TARGET vandrel-csv)
  set(tools "the tools vandrel-passwd and vandrel-csv")
endif()
set(CPACK_PACKAGE_DESCRIPTION "A small catalogue of books for one person at one keyboard, kept in a file\n\
of fixed 112-byte records with GBK texts. From a menu of single key\n\
presses it enters, lists, finds, sorts, deletes and changes books. Every\n\
dialogue is in Simplified Chinese. The package holds the full program\n\
vandrel, its earlier editions ostrel, pellory and brinnet,\n\
${tools} and their manual pages.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
