# Run after a test binary links (cmake -DEXE=... -DLIST=... -DWORKDIR=... -P ListTests.cmake):
# writes its list of tests where cmake/GTestSuites.cmake reads it. ctest would otherwise list
# every binary itself when it starts, one after another while the other cores wait. A listing
# that fails leaves no list, so that ctest lists again and reports the failure as an entry.
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed ERROR_VARIABLE complaint)
if(listed EQUAL 0)
  file(WRITE "${LIST}.part" "${listing}")
  file(RENAME "${LIST}.part" "${LIST}")
else()
  file(REMOVE "${LIST}")
  message(WARNING "${EXE} --gtest_list_tests failed (${listed}): ${complaint}")
endif()
