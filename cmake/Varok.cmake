# Shared settings of our own targets: warnings (and warnings as errors when asked).
function(varok_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wcast-align -Wunused -Woverloaded-virtual)
  # -Wnull-dereference is left out: it only acts in optimised builds, and there GCC 12 reports
  # paths through the standard library and GoogleTest that cannot be taken.
  # GCC 12's -Wrestrict reports overlaps inside std::string that cannot happen (GCC bug 105651,
  # fixed in 13); it only fires in optimised builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # The drawing loops pass 256- and 512-bit vectors between functions of one file; GCC notes that
  # such calls changed ABI in 4.6, which matters only across separately built libraries.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-psabi)
  endif()
  if(VAROK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# varok_library(name SOURCES... DEPS...): one static library per source folder.
function(varok_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # The libraries' sources parse the same wide headers and emit the same inline functions, which
  # under the sanitizers and -O1 cost more than the sources' own code: batches of sixteen took a
  # fifth to a third off their compile time against batches of eight. Batches of thirty-two took
  # the level logic from 37.7 to 32.0 processor seconds, though the whole build's time did not
  # change beyond a run's noise. Names in anonymous namespaces must differ across a library's
  # sources. (The test targets take the same size, varok_test says why.)
  if(CMAKE_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  varok_warnings(${name})
  varok_fuzzable(${name})
endfunction()

# With the fuzz targets, the libraries that the fuzz targets read are optimised a little so that
# a fuzz target runs many inputs in its time; the tests link the same objects, so each source
# compiles once. The others keep the build's own level (none, in the sanitizer build): at -O1 the
# screens, widgets and mini-games took two and a half times as long to compile, a fifth of the
# whole build, and the real-program suites ran a twentieth faster for it. The drawing library's
# conversions and copies run in every frame, and the geometry in the checks of many random
# layouts, so those two stay optimised. The libraries whose code the fuzz targets read (streams,
# media readers, properties, the triangle rasteriser, animations, the level logic, quests, the
# players' files, and what they stand on) carry libFuzzer's coverage instrumentation. So do the
# game's screens, its scene and play field, the controls and the program's own floor, which the
# values fuzz target walks (VAROK_FUZZ_WALKED_LIBRARIES), and the mini-games, which the mini-game
# targets build and play (VAROK_FUZZ_PLAYED_LIBRARIES): without the counters a screen or a board
# newly reached earns an input nothing. They stay unoptimised, and their edges are counted without
# the comparison hooks (which made the tests that run the real program take a third to three
# quarters longer). The tests' own sources are left plain.
# The comparison hooks (trace-cmp) are left out of the test build's instrumentation too, and kept
# for the build of scripts/fuzz_grow.sh (VAROK_FUZZ_COMPARISONS): the libraries above run in every
# frame of the real-program tests, whose campaign suite took a fifth longer with them, while the
# test command's ten-second runs from the kept inputs reached the same edges of every target
# without them (and ran more inputs). The long runs that grow the kept inputs are where the
# operands of comparisons lead the fuzzer to new magic values and keywords.
if(VAROK_FUZZ_COMPARISONS)
  set(VAROK_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
else()
  set(VAROK_FUZZ_COVERAGE -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp)
endif()
set(VAROK_FUZZED_LIBRARIES platform varok varok_math varok_g varok_gleam gleam_common gleam_media
    gleam_raster gleam_raster16 varok_gleam_a3d varok_logic varok_quests varok_core)
set(VAROK_FUZZ_WALKED_LIBRARIES varok_gleam_gui varok_gui_scene varok_gui_play varok_gui_editor varok_gui_tutor
    varok_gui_screens game_main)
set(VAROK_FUZZ_PLAYED_LIBRARIES varok_pipe varok_match_lines varok_puzzle_rotation varok_board_recovery varok_pick_lock
    varok_walk varok_pipe_move varok_puzzle varok_restore_places varok_carving varok_radio varok_gears
    varok_associations varok_combination_lock varok_mini_game_painter)
# The pixel loops (fills, blits, the triangle walkers, the pictures' conversions to the display's
# form) are optimised a step further: the frames of the real-program tests spend most of their
# time in them, and at -O1 the level-complete frames of the garden took half as long again. Under
# the sanitizers -O2 compiles these batches in about the time -O1 does.
set(VAROK_PIXEL_LIBRARIES gleam_surface gleam_raster gleam_raster16 gleam_graphics)
set(VAROK_OPTIMISED_LIBRARIES ${VAROK_FUZZED_LIBRARIES} gleam_graphics varok_geometry)
function(varok_fuzzable target)
  if(VAROK_FUZZ)
    if(target IN_LIST VAROK_PIXEL_LIBRARIES)
      target_compile_options(${target} PRIVATE -O2)
    elseif(target IN_LIST VAROK_OPTIMISED_LIBRARIES)
      target_compile_options(${target} PRIVATE -O1)
    endif()
    if(target IN_LIST VAROK_FUZZED_LIBRARIES OR target IN_LIST VAROK_FUZZ_WALKED_LIBRARIES
       OR target IN_LIST VAROK_FUZZ_PLAYED_LIBRARIES)
      target_compile_options(${target} PRIVATE ${VAROK_FUZZ_COVERAGE})
    endif()
  endif()
endfunction()

# ctest starts the costliest entries first, and a long entry started last runs on alone while
# the other cores idle. An entry's cost is its seconds in tests/costs.txt where listed there,
# else the number of its tests (a suite) or 1000 (an "Each" entry); a cost set here also outranks
# the costs ctest measures itself in Testing/Temporary/CTestCostData.txt.
set(VAROK_TEST_COSTS ${PROJECT_SOURCE_DIR}/tests/costs.txt)
# Gives the tests added in the calling folder the cost that the table lists for them.
function(varok_test_costs)
  get_directory_property(tests TESTS)
  file(STRINGS "${VAROK_TEST_COSTS}" lines REGEX "^[^#]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) +([0-9.]+)$")
      set(test "${CMAKE_MATCH_1}")
      set(cost "${CMAKE_MATCH_2}")
      if(test IN_LIST tests)
        set_tests_properties("${test}" PROPERTIES COST ${cost})
      endif()
    endif()
  endforeach()
endfunction()

# varok_test_sources_by_name(VAR): the *_test.cpp files below the calling folder, in the order of
# their file names as in one flat folder, whatever subfolder holds each: so a binary built from
# several folders keeps the same unity batches, and the same suites in the same ctest entries.
function(varok_test_sources_by_name var)
  file(GLOB_RECURSE paths CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(keyed "")
  foreach(path IN LISTS paths)
    get_filename_component(file_name ${path} NAME)
    list(APPEND keyed "${file_name}|${path}")
  endforeach()
  list(SORT keyed)
  list(TRANSFORM keyed REPLACE "^[^|]*[|]" "")
  set(${var} ${keyed} PARENT_SCOPE)
endfunction()

# varok_test(name [SUITES_APART] SOURCES... DEPS... [ENV...]): one GoogleTest binary per
# subsystem, registered with ctest one entry per test suite, short suites a few to an entry
# unless SUITES_APART (cmake/GTestSuites.cmake says why, and how to run one test); ENV changes one
# variable of its environment ("NAME=set:value").
function(varok_test name)
  cmake_parse_arguments(ARG "SUITES_APART" "" "SOURCES;DEPS;ENV" ${ARGN})
  if(ARG_SUITES_APART)
    set(group OFF)
  else()
    set(group ON)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  # The precompiled header holds GoogleTest and the standard headers, but each batch still parses
  # the game's own headers that its tests include: batches of sixteen compiled the play screens'
  # tests in 119 processor seconds against 164 for batches of eight, and batches of thirty-two
  # compiled all the test binaries in 411 against 454 for sixteen (a one-source change rebuilds
  # a larger batch, some ten seconds). Names in anonymous namespaces must differ across a test
  # binary's sources.
  if(CMAKE_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(${name} REUSE_FROM varok_test_headers)
  varok_warnings(${name})
  add_custom_command(TARGET ${name} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${name}>
                             -DLIST=${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.txt -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
                             -P ${PROJECT_SOURCE_DIR}/cmake/ListTests.cmake
                     VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(EXE [==[$<TARGET_FILE:${name}>]==])
set(NAME [==[${name}]==])
set(LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.txt]==])
set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(ENVIRONMENT [==[VAROK_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data]==])
set(ENVIRONMENT_MODIFICATION [==[${ARG_ENV}]==])
set(COSTS [==[${VAROK_TEST_COSTS}]==])
set(GROUP_SHORT_SUITES ${group})
include([==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# varok_check_drivers(name SOURCES... DEPS...): the driver programs of a test folder's Python
# checks (tests/support/CheckDriver.h), linked as one binary with a link named after each driver
# source beside it, which its check runs. Each driver was a binary of its own, and each link of
# the whole game under the sanitizers takes a second and a half of the test command's time.
# A driver's own helpers keep the names they had as a program of their own, so each driver
# compiles on its own, outside the unity batches.
function(varok_check_drivers name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/CheckDriver.cpp)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  varok_warnings(${name})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(driver ${source} NAME_WE)
    add_custom_command(TARGET ${name} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${name}>
                               $<TARGET_FILE_DIR:${name}>/${driver}
                       VERBATIM)
  endforeach()
endfunction()

# Sources of an uninstrumented library that a fuzz target reads (called from the folder that
# builds them); they compile on their own, outside the unity batches.
function(varok_fuzzed_sources)
  if(VAROK_FUZZ)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${VAROK_FUZZ_COVERAGE}"
                                SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The tests' driver programs, and in the sanitizer build the benchmarks (compiled there, not
# linked), parse GoogleTest's and the standard headers from the tests' precompiled header too:
# they parsed the standard headers on their own, a second or more of a few seconds each.
# Called once every target is known; walks the folders below the given ones.
function(varok_share_test_headers)
  foreach(dir IN LISTS ARGN)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(type MATCHES "^(EXECUTABLE|OBJECT_LIBRARY)$" AND NOT own AND NOT reused
         AND NOT target STREQUAL "varok_test_headers")
        target_precompile_headers(${target} REUSE_FROM varok_test_headers)
        # The header was made with GoogleTest's definitions, which a compilation must match.
        get_target_property(definitions GTest::gtest INTERFACE_COMPILE_DEFINITIONS)
        if(definitions)
          target_compile_definitions(${target} PRIVATE ${definitions})
        endif()
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    varok_share_test_headers(${subdirs})
  endforeach()
endfunction()
