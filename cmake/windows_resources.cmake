# Every Windows program carries its icon, a manifest (the Windows versions it is made for, long paths)
# and version information from the project's version. The resources are compiled with windres into an
# object linked into the program, so that the C++ options never reach the resource compiler. The link
# writes no time stamp into the program, so that one commit builds the same .exe at any time.
set(resource_icon ${PROJECT_SOURCE_DIR}/packaging/windows/vandrel.ico)
set(resource_version ${PROJECT_VERSION}.0)
set(resource_description_vandrel "图书信息管理系统")
set(resource_description_ostrel "图书信息管理系统（第二版）")
set(resource_description_pellory "图书信息管理系统（内存版）")
set(resource_description_brinnet "图书信息管理系统（原型）")
set(resource_description_vandrel-passwd "图书信息管理系统的登录密码设置")
set(resource_description_vandrel-csv "图书信息管理系统的 CSV 导出与导入")
find_program(WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres windres REQUIRED)

foreach(resource_program vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv)
  if(NOT TARGET ${resource_program})
    continue()
  endif()
  set(resource_description "${resource_description_${resource_program}}")
  set(resources ${PROJECT_BINARY_DIR}/resources/${resource_program})
  set(resource_manifest ${resources}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${resource_manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${resources}.rc @ONLY)
  add_custom_command(OUTPUT ${resources}.res.o
    COMMAND ${WINDRES} --codepage=65001 -O coff -i ${resources}.rc -o ${resources}.res.o
    DEPENDS ${resources}.rc ${resource_manifest} ${resource_icon}
    COMMENT "Compiling the resources of ${resource_program}.exe"
    VERBATIM)
  set_source_files_properties(${resources}.res.o PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${resource_program} PRIVATE ${resources}.res.o)
  target_link_options(${resource_program} PRIVATE LINKER:--no-insert-timestamp)
endforeach()
