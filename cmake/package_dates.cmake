# Run by CPack once it has installed the files to package, before it packs them: every package of one
# commit has the same time stamps, wherever and whenever it is made. The time is SOURCE_DATE_EPOCH when
# it is set, else the time of the commit built; a tree whose commit git cannot tell (no git checkout, or
# one git refuses, such as another user's clone) keeps the times of its build, and says so.
include(${CMAKE_CURRENT_LIST_DIR}/package_epoch.cmake)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  # The .tar.gz takes the files' own times: each staged file and folder gets that time too.
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  RESULT_VARIABLE touch_status)
  if(NOT touch_status EQUAL 0)
    message(FATAL_ERROR "the staged files could not be dated: ${touch_status}")
  endif()
endif()
