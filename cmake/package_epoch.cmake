# The time a package of this commit is dated by: SOURCE_DATE_EPOCH when it is set, else the time of the
# commit built (set as SOURCE_DATE_EPOCH for what CPack runs from here on). A tree whose commit git cannot
# tell (no git checkout, or one git refuses, such as another user's clone) has none, and says so.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VANDREL_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_status
                  ERROR_VARIABLE git_error ERROR_STRIP_TRAILING_WHITESPACE)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})  # the Debian generator dates its archive members by it
  else()
    message(WARNING "The commit's date of ${CPACK_VANDREL_SOURCE_DIR} could not be read (git: ${git_status} "
                    "${git_error}): the packages are dated by this build, and are not reproducible. "
                    "SOURCE_DATE_EPOCH dates them.")
  endif()
endif()
