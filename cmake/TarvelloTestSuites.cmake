# Lists the GoogleTest suites of a freshly linked test program, for its ctest include file.
# Run after linking: cmake -DTEST_EXECUTABLE=... -DSUITES_FILE=... -P TarvelloTestSuites.cmake
#
# Writes `set(tarvello_suites ...)`. A program that cannot list its tests writes an empty list
# and `set(tarvello_suites_unlisted TRUE)`, so ctest runs it whole and shows why it fails
# instead of the build stopping here.

set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)

set(suites "")
if(result EQUAL 0)
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite line starts at the margin and ends in a dot, maybe followed by "# TypeParam = ...".
    if(line MATCHES "^([^ #]+)\\.( *#.*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${SUITES_FILE}.tmp" "set(tarvello_suites [==[${suites}]==])\n")
else()
  message(WARNING "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
  file(WRITE "${SUITES_FILE}.tmp" "set(tarvello_suites \"\")\nset(tarvello_suites_unlisted TRUE)\n")
endif()
file(RENAME "${SUITES_FILE}.tmp" "${SUITES_FILE}")
