# The coverage counts (*.gcda) under FOLDER. MODE reset: forgets those of an earlier run and leaves an empty
# file, writable by everyone, beside each object, so that the programs the tests run as another user count
# too (the counts go into a file that is there; none could be made in the build's folders). MODE tidy:
# removes those still empty, the objects no run reached, before the report reads them.
if(MODE STREQUAL "tidy")
  file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
  foreach(count IN LISTS counts)
    file(SIZE "${count}" size)
    if(size EQUAL 0)
      file(REMOVE "${count}")
    endif()
  endforeach()
  return()
endif()
file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
file(GLOB_RECURSE notes "${FOLDER}/*.gcno")
foreach(note IN LISTS notes)
  string(REGEX REPLACE "\\.gcno$" ".gcda" count "${note}")
  file(TOUCH "${count}")
  file(CHMOD "${count}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ WORLD_WRITE)
endforeach()
