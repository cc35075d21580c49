# The time a package of this commit is dated by: SOURCE_DATE_EPOCH when it is set, else the time of the
# commit built (set as SOURCE_DATE_EPOCH for what CPack runs from here on); a tree outside git has none.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VANDREL_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})  # the Debian generator dates its archive members by it
  endif()
endif()
