# Headers precompiled for every test program: GoogleTest/GoogleMock and the standard headers
# that nearly every test reads. A component adds its own heavy, stable third-party headers.
set(VELMORA_TEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELMORA_TEST_PCH_HEADERS
    <gmock/gmock.h> <gtest/gtest.h>
    <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional>
    <stdexcept> <string> <string_view> <thread> <utility> <vector>)

# velmora_add_test(<target> LABEL <label> SOURCES <files...> LIBS <libs...>
#                  [PCH <headers...> | PCH_FROM <target>])
# One GoogleTest program, run by CTest as one test named after the target and carrying the
# component's label, so that `ctest -L <label>` works. One process runs all of the program's
# cases: a suite may share an expensive peer (SetUpTestSuite), and GoogleTest's own summary
# names every failed case. To run single cases: <program> --gtest_filter=Suite.Case.
function(velmora_add_test target)
  cmake_parse_arguments(ARG "" "LABEL;PCH_FROM" "SOURCES;LIBS;PCH" ${ARGN})
  velmora_add_test_program(${target} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} PCH_FROM "${ARG_PCH_FROM}"
                           PCH ${ARG_PCH})
  velmora_register_test(${target} ${target} "${ARG_LABEL}" "")
endfunction()

function(velmora_add_test_program target)
  cmake_parse_arguments(ARG "" "PCH_FROM" "SOURCES;LIBS;PCH" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
  if(ARG_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
  elseif(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# velmora_register_test(<name> <program> <label> <gtest filter or "">)
function(velmora_register_test name program label filter)
  if(filter)
    add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
    # A filter that selects nothing passes in GoogleTest: a test file whose suites were renamed
    # without its filter following must fail instead of running nothing.
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
  else()
    add_test(NAME ${name} COMMAND ${program})
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${label}" TIMEOUT 1200
    ENVIRONMENT "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# The GoogleTest filter that selects the cases one test file defines: every suite it names in
# TEST, TEST_F, TEST_P or TYPED_TEST, also under an instantiation or type-parameter prefix.
# A component's own test-defining macros (SUITE_MACROS) take the suite as their first argument too.
function(velmora_test_file_filter source macros out_suites out_filter)
  list(JOIN macros "|" extra)
  set(names "TEST|TEST_F|TEST_P|TYPED_TEST")
  if(extra)
    string(APPEND names "|${extra}")
  endif()
  file(STRINGS ${source} lines REGEX "(^|[^A-Za-z0-9_])(${names})\\(")
  set(suites "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "(^|[^A-Za-z0-9_])(${names})\\([ \t]*([A-Za-z0-9_]+)")
      message(FATAL_ERROR "${source}: keep a test's suite name on the line of its TEST macro: ${line}")
    endif()
    list(APPEND suites ${CMAKE_MATCH_3})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${source}: no test suite found for its CTest filter")
  endif()
  set(patterns "")
  foreach(suite IN LISTS suites)
    list(APPEND patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
  endforeach()
  list(JOIN patterns ":" filter)
  set(${out_suites} ${suites} PARENT_SCOPE)
  set(${out_filter} "${filter}" PARENT_SCOPE)
endfunction()

# velmora_add_component_tests(<component> LIBS <libs...> [PCH <headers...>] [BATCH <n>]
#                             [ALONE <file names...>] [SUITE_MACROS <macros...>])
# Every tests/*_test.cpp of the component is its own CTest test (<component>_<file name>), so that
# one unit's tests can be run on their own: `ctest -R <component>_<file name>`. With BATCH n
# (n > 1), up to n test files in name order are compiled as one unit into one program
# (<component>_tests_<k>), and each file's CTest test runs that program filtered to the file's
# own suites: the GoogleTest, JSON and fixture templates the files share are compiled once per
# batch instead of once per file. Files that define the same file-local name go to different
# batches (VelmoraUnity.cmake). Files named ALONE stay programs of their own (one that a script
# runs, or one that sets up process-wide state its batch would share). A suite name belongs to
# one file of the component only. tests/support/*.cpp, when present, is a small library of fixtures shared by them.
# All of them share one precompiled header: the test headers above plus the component's PCH list.
function(velmora_add_component_tests component)
  cmake_parse_arguments(ARG "" "BATCH" "LIBS;PCH;ALONE;SUITE_MACROS" ${ARGN})
  if(NOT ARG_BATCH OR ARG_BATCH LESS 2)
    set(ARG_BATCH 1)
  endif()
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  list(SORT test_sources)

  # The programs: <name>|<sources joined by ","> — ALONE files first, then the batches in name order.
  set(programs "")
  foreach(file IN LISTS ARG_ALONE)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file})
    list(REMOVE_ITEM test_sources ${source})
    get_filename_component(name ${file} NAME_WE)
    list(APPEND programs "${component}_${name}|${source}")
  endforeach()
  if(ARG_BATCH EQUAL 1)
    foreach(source IN LISTS test_sources)
      get_filename_component(name ${source} NAME_WE)
      list(APPEND programs "${component}_${name}|${source}")
    endforeach()
  else()
    velmora_unity_batches(${component}_tests ${ARG_BATCH} batches ${test_sources})
    set(batch 0)
    foreach(joined IN LISTS batches)
      math(EXPR batch "${batch} + 1")
      list(APPEND programs "${component}_tests_${batch}|${joined}")
    endforeach()
  endif()

  # One precompiled header for all units of the component's tests; a header read by one unit
  # only would cost more to precompile than it saves.
  set(pch ${VELMORA_TEST_PCH_HEADERS} ${ARG_PCH})
  list(LENGTH programs program_count)
  if(NOT support_sources AND program_count LESS 2)
    set(pch "")
  endif()
  set(pch_owner "")
  set(libs ${ARG_LIBS})
  if(support_sources)
    add_library(${component}_test_support STATIC ${support_sources})
    target_link_libraries(${component}_test_support PUBLIC ${ARG_LIBS} GTest::gmock GTest::gtest)
    target_include_directories(${component}_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_options(${component}_test_support PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${component}_test_support PRIVATE ${pch})
    velmora_unity_build(${component}_test_support 4)
    set(pch_owner ${component}_test_support)
    list(APPEND libs ${component}_test_support)
  endif()

  set(seen_suites "")
  set(batched_programs "")
  foreach(entry IN LISTS programs)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 program)
    list(GET parts 1 joined)
    string(REPLACE "," ";" sources "${joined}")
    if(pch_owner)
      velmora_add_test_program(${program} SOURCES ${sources} LIBS ${libs} PCH_FROM ${pch_owner})
    else()
      velmora_add_test_program(${program} SOURCES ${sources} LIBS ${libs} PCH ${pch})
      if(pch)
        set(pch_owner ${program})
      endif()
    endif()
    target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    list(LENGTH sources files)
    if(files EQUAL 1)
      get_filename_component(name ${sources} NAME_WE)
      velmora_register_test(${component}_${name} ${program} ${component} "")
      continue()
    endif()
    set_target_properties(${program} PROPERTIES UNITY_BUILD ${VELMORA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 0)
    list(APPEND batched_programs ${program})
    set(filters "")
    foreach(source IN LISTS sources)
      get_filename_component(name ${source} NAME_WE)
      velmora_test_file_filter(${source} "${ARG_SUITE_MACROS}" suites filter)
      foreach(suite IN LISTS suites)
        if(suite IN_LIST seen_suites)
          message(FATAL_ERROR "${source}: the test suite ${suite} is also named in another test file "
                              "of ${component}; a suite belongs to one file only")
        endif()
      endforeach()
      list(APPEND seen_suites ${suites})
      velmora_register_test(${component}_${name} ${program} ${component} "${filter}")
      list(APPEND filters "${filter}")
    endforeach()
    # Every case of the program must belong to one file's filter: a case defined in a way the
    # suite scan above does not see would otherwise never run.
    list(JOIN filters ":" all)
    add_test(NAME ${program}_covered
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DFILTER=${all}
                     -P ${VELMORA_TEST_CMAKE_DIR}/CheckTestFilters.cmake)
    set_tests_properties(${program}_covered PROPERTIES LABELS ${component} TIMEOUT 300)
  endforeach()
  if(batched_programs AND VELMORA_UNITY_BUILD)
    velmora_unity_check(${component}_tests ${batched_programs})
  endif()
endfunction()
