# Run by ctest when it starts (through a test include file that varok_test writes): lists the
# tests of one GoogleTest binary and registers one ctest entry per test suite, so that a suite
# runs in one process. A sanitizer-built test binary takes about half a second to start, which
# over thousands of one-test processes cost more than the tests themselves.
#
# The short suites (those the cost table does not list) of a binary share entries too, a few
# suites to an entry named after them all ("ZoneTest+ZoneBoxTest"), so that `ctest -R ZoneTest`
# still finds one: started one by one, six hundred short suites spent a fifth of a second each,
# more than most of them run. The real program's suites (GROUP_SHORT_SUITES off) keep an entry
# each: each test starts the program anew, and the suites set the program's state apart.
#
# With VAROK_TEST_EACH set in the environment every test gets an entry of its own, named
# "Suite.Test" as GoogleTest names it: VAROK_TEST_EACH=1 ctest -R Suite.Test runs one test.
# A parameterised suite instantiated under a name that begins with "Each" ("EachLevel/...") has
# an entry per test always: its tests are long and run side by side.
#
# Set by the include file: EXE (the binary), NAME (the target), LIST (where the listing is
# kept between runs), WORKDIR, ENVIRONMENT and ENVIRONMENT_MODIFICATION (lists for the entries),
# COSTS (the table of the long entries' seconds, cmake/Varok.cmake says why), GROUP_SHORT_SUITES
# (whether short suites share entries).

if(NOT EXISTS "${EXE}")
  add_test("${NAME}_NOT_BUILT" "${EXE}")
  return()
endif()

# Listing runs the binary once; keep what it said until the binary changes. The build lists each
# binary as it links it, with the same script, so this lists only where that failed.
if(NOT EXISTS "${LIST}" OR "${EXE}" IS_NEWER_THAN "${LIST}")
  include("${CMAKE_CURRENT_LIST_DIR}/ListTests.cmake")
  if(NOT EXISTS "${LIST}")
    add_test("${NAME}_LIST_FAILED" "${EXE}" --gtest_list_tests)
    return()
  endif()
endif()
file(STRINGS "${LIST}" lines)

set(each "$ENV{VAROK_TEST_EACH}")
set(suite "")
set(count 0)
# The short suites waiting for an entry: their names, filters and number of tests. An entry
# takes suites until it holds this many tests or its name this many characters.
set(group_names "")
set(group_filter "")
set(group_count 0)
set(group_tests 24)
set(group_name_length 160)

file(STRINGS "${COSTS}" cost_lines REGEX "^[^#]")
foreach(line IN LISTS cost_lines)
  if(line MATCHES "^([^ ]+) +([0-9.]+)$")
    set("listed_cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endif()
endforeach()

# Adds an entry that runs FILTER, costing what the table lists for it or else COST (ctest starts
# the costliest first).
macro(varok_entry entry filter cost)
  add_test("${entry}" "${EXE}" "--gtest_filter=${filter}")
  if(DEFINED "listed_cost_${entry}")
    set(entry_cost "${listed_cost_${entry}}")
  else()
    set(entry_cost ${cost})
  endif()
  set_tests_properties("${entry}" PROPERTIES WORKING_DIRECTORY "${WORKDIR}" COST ${entry_cost}
                       ENVIRONMENT "${ENVIRONMENT}")
  if(ENVIRONMENT_MODIFICATION)
    set_tests_properties("${entry}" PROPERTIES ENVIRONMENT_MODIFICATION "${ENVIRONMENT_MODIFICATION}")
  endif()
endmacro()

macro(varok_flush_group)
  if(group_count GREATER 0)
    varok_entry("${group_names}" "${group_filter}" ${group_count})
  endif()
  set(group_names "")
  set(group_filter "")
  set(group_count 0)
endmacro()

macro(varok_flush_suite)
  if(suite AND count GREATER 0 AND NOT each AND NOT suite MATCHES "^Each")
    if(NOT GROUP_SHORT_SUITES OR DEFINED "listed_cost_${suite}")
      varok_entry("${suite}" "${suite}.*" ${count})
    else()
      string(LENGTH "${group_names}+${suite}" name_length)
      if(group_count GREATER 0 AND name_length GREATER group_name_length)
        varok_flush_group()
      endif()
      if(group_count EQUAL 0)
        set(group_names "${suite}")
        set(group_filter "${suite}.*")
      else()
        string(APPEND group_names "+${suite}")
        string(APPEND group_filter ":${suite}.*")
      endif()
      math(EXPR group_count "${group_count} + ${count}")
      if(NOT group_count LESS group_tests)
        varok_flush_group()
      endif()
    endif()
  endif()
endmacro()

foreach(line IN LISTS lines)
  # A suite line is "Suite." (a typed suite adds "  # TypeParam = ..."); a test line is
  # "  Test" (parameterised ones add "  # GetParam() = ...").
  string(REGEX REPLACE "  #.*" "" line "${line}")
  # (Every MATCHES sets CMAKE_MATCH_1 anew: what a match found is kept before the next test.)
  if(line MATCHES "^([^ ]+)\\.$")
    set(next "${CMAKE_MATCH_1}")
    varok_flush_suite()
    set(suite "${next}")
    set(count 0)
  elseif(line MATCHES "^  DISABLED_")
    # A disabled test runs only when asked for by name (a tool such as the README's pictures):
    # it gets no entry, and a suite of nothing else none either.
  elseif(line MATCHES "^  ([^ ]+)$")
    set(test "${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    if(each OR suite MATCHES "^Each")
      varok_entry("${suite}.${test}" "${suite}.${test}" 1000)
    endif()
  endif()
endforeach()
varok_flush_suite()
varok_flush_group()
