# Writes the list of tests of the binary EXE, run in WORKDIR, to LIST. Run after a test binary
# links (cmake -DEXE=... -DLIST=... -DWORKDIR=... -P ListTests.cmake), so that ctest finds the
# lists ready: it listed every binary itself when it started, one after another while the other
# cores waited. cmake/GTestSuites.cmake includes it where a list is missing or older than its
# binary. A listing that fails leaves no list, which ctest then reports as an entry.
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed ERROR_VARIABLE complaint)
if(listed EQUAL 0)
  file(WRITE "${LIST}.part" "${listing}")
  file(RENAME "${LIST}.part" "${LIST}")
else()
  file(REMOVE "${LIST}")
  message(WARNING "${EXE} --gtest_list_tests failed (${listed}): ${complaint}")
endif()
