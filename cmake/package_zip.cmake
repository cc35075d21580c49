# Run by CPack once it has made the Windows zip (after package_dates.cmake has fixed SOURCE_DATE_EPOCH):
# the zip is packed again in name order with every entry dated by the commit and nothing of the building
# machine in it (owners, access and change times), so that one commit gives the same zip anywhere.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()  # a tree outside git: the zip keeps the times of its build
endif()
find_program(python NAMES python3 REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND "${python}" "${CPACK_VANDREL_SOURCE_DIR}/cmake/reproducible_zip.py" "${package}"
                            "$ENV{SOURCE_DATE_EPOCH}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package} could not be packed again: ${status}")
    endif()
  endif()
endforeach()
