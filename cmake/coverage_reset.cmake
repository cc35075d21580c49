# Removes the coverage counts (*.gcda) under FOLDER, so that a report counts one run of the tests alone.
file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
