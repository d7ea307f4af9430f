# velmora_add_test(<target> LABEL <label> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable; its tests are listed for CTest when CTest runs
# (not at build time) and carry the component's label, so `ctest -L <label>` works.
function(velmora_add_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600
               ENVIRONMENT "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# velmora_add_component_tests(<component> LIBS <libs...>)
# Every tests/*_test.cpp of the component is its own test program, so that one
# unit's tests can be built and run on their own; tests/support/*.cpp, when
# present, is a small library of fixtures shared by them.
function(velmora_add_component_tests component)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(libs ${ARG_LIBS})
  if(support_sources)
    add_library(${component}_test_support STATIC ${support_sources})
    target_link_libraries(${component}_test_support PUBLIC ${ARG_LIBS} GTest::gmock GTest::gtest)
    target_include_directories(${component}_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    list(APPEND libs ${component}_test_support)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    velmora_add_test(${component}_${name} LABEL ${component} SOURCES ${source} LIBS ${libs})
    target_include_directories(${component}_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endforeach()
endfunction()
