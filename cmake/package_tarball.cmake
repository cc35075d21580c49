# Run by CPack once it has made a package: the .tar.gz is packed anew from the same staged files, every
# entry owned by 0:0 (numbers, no names) with the modes an install gives (folders and programs 755, the
# rest 644), in the order of their names. Whoever builds it, a root unpacking it gives no file or folder
# to that builder, and two users' builds of one commit are the same bytes.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  get_filename_component(staged "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  execute_process(
    COMMAND tar --create --file=- --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                "--mode=u=rwX,go=rX" --directory=${staged} ${top}
    COMMAND gzip -9n
    OUTPUT_FILE "${package}.repacked"
    RESULTS_VARIABLE statuses)
  if(NOT statuses MATCHES "^0;0$")
    message(FATAL_ERROR "${package} could not be packed with root's ownership: ${statuses}")
  endif()
  file(RENAME "${package}.repacked" "${package}")
endforeach()
