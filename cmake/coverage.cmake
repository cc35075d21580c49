# The coverage build: every program and test counts the lines it runs (gcc's --coverage). The programs
# write their counts when they end, a signal ending them included (VANDREL_COVERAGE), beside their object
# files; coverage_reset forgets the counts of an earlier run and coverage_report sums them up over src/.
# Other files under the build folder (the tests, the benchmarks) count but are not reported.
if(NOT VANDREL_COVERAGE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "the coverage build needs gcc (g++), not ${CMAKE_CXX_COMPILER_ID}")
endif()
add_compile_options(--coverage)
add_link_options(--coverage)
add_compile_definitions(VANDREL_COVERAGE)

find_program(GCOVR gcovr REQUIRED)
set(coverage_folder ${CMAKE_BINARY_DIR}/coverage)
add_custom_target(coverage_reset
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_BINARY_DIR} -DMODE=reset -P ${CMAKE_CURRENT_LIST_DIR}/coverage_reset.cmake
  COMMENT "Forgetting the coverage counts of earlier runs")
add_custom_target(coverage_report
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_BINARY_DIR} -DMODE=tidy -P ${CMAKE_CURRENT_LIST_DIR}/coverage_reset.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${coverage_folder}
  COMMAND ${GCOVR} --root ${CMAKE_SOURCE_DIR} --filter ${CMAKE_SOURCE_DIR}/src/ --object-directory ${CMAKE_BINARY_DIR}
          --gcov-ignore-parse-errors --txt ${coverage_folder}/summary.txt --html-details ${coverage_folder}/index.html
          --print-summary ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E cat ${coverage_folder}/summary.txt
  COMMAND ${CMAKE_COMMAND} -E echo "The report, file by file: ${coverage_folder}/index.html"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Summing up the coverage of src/"
  VERBATIM)
