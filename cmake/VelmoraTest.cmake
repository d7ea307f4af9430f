# Headers precompiled for every test program: GoogleTest/GoogleMock and the standard headers
# that nearly every test reads. A component adds its own heavy, stable third-party headers.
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
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
  if(ARG_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
  elseif(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    LABELS "${ARG_LABEL}" TIMEOUT 1200
    ENVIRONMENT "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# velmora_add_component_tests(<component> LIBS <libs...> [PCH <headers...>])
# Every tests/*_test.cpp of the component is its own test program, so that one unit's tests
# can be built and run on their own; tests/support/*.cpp, when present, is a small library of
# fixtures shared by them. All of them share one precompiled header: the test headers above
# plus the component's PCH list.
function(velmora_add_component_tests component)
  cmake_parse_arguments(ARG "" "" "LIBS;PCH" ${ARGN})
  set(pch ${VELMORA_TEST_PCH_HEADERS} ${ARG_PCH})
  set(pch_owner "")
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(libs ${ARG_LIBS})
  if(support_sources)
    add_library(${component}_test_support STATIC ${support_sources})
    target_link_libraries(${component}_test_support PUBLIC ${ARG_LIBS} GTest::gmock GTest::gtest)
    target_include_directories(${component}_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_options(${component}_test_support PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${component}_test_support PRIVATE ${pch})
    set(pch_owner ${component}_test_support)
    list(APPEND libs ${component}_test_support)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    if(pch_owner)
      velmora_add_test(${component}_${name} LABEL ${component} SOURCES ${source} LIBS ${libs}
                       PCH_FROM ${pch_owner})
    else()
      velmora_add_test(${component}_${name} LABEL ${component} SOURCES ${source} LIBS ${libs} PCH ${pch})
      set(pch_owner ${component}_${name})
    endif()
    target_include_directories(${component}_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endforeach()
endfunction()
