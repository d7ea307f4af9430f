# Batched (unity) builds without the batch rule: several files compiled as one unit share one
# namespace, so two batch-mates defining the same file-local name (a helper, a constant, a
# type, a matcher, a macro) would not compile. The batches are drawn by
# cmake/unity_batches.py, which keeps such files apart; file-local names need only be unique
# in their own file. A file edited since the batches were drawn is checked before its target
# is compiled: a new clash fails that build with a message naming both files and the name,
# and the next build draws the batches again.
set(VELMORA_UNITY_DIR ${CMAKE_BINARY_DIR}/unity)
set(VELMORA_UNITY_REDRAW ${VELMORA_UNITY_DIR}/redraw.stamp)
set(VELMORA_UNITY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/unity_batches.py)
# The system's interpreter first: a version manager's shim takes seconds to start.
find_program(VELMORA_PYTHON3 NAMES python3 HINTS /usr/bin REQUIRED)
file(MAKE_DIRECTORY ${VELMORA_UNITY_DIR})
if(NOT EXISTS ${VELMORA_UNITY_REDRAW})
  file(TOUCH ${VELMORA_UNITY_REDRAW})
endif()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VELMORA_UNITY_REDRAW} ${VELMORA_UNITY_SCRIPT})

# velmora_unity_batches(<name> <size> <out> <files...>)
# Sets <out> to the batches, each a ","-joined list of files, in order; writes them for the
# build-time check of <name> (see velmora_unity_check).
function(velmora_unity_batches name size out)
  execute_process(COMMAND ${VELMORA_PYTHON3} ${VELMORA_UNITY_SCRIPT} --size ${size} --explain ${ARGN}
                  OUTPUT_VARIABLE lines ERROR_VARIABLE notes RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "unity_batches.py failed for ${name}: ${notes}")
  endif()
  if(notes)
    message(VERBOSE "${name}: ${notes}")
  endif()
  file(WRITE ${VELMORA_UNITY_DIR}/${name}.batches "${lines}")
  # "<batch> <file>" lines, in batch order, to ","-joined batches
  string(REGEX REPLACE "\n$" "" lines "${lines}")
  string(REPLACE "\n" ";" lines "${lines}")
  set(batches "")
  set(current 1)
  set(members "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9]+) (.*)$" matched "${line}")
    if(NOT CMAKE_MATCH_1 EQUAL current)
      list(JOIN members "," joined)
      list(APPEND batches "${joined}")
      set(members "")
      set(current ${CMAKE_MATCH_1})
    endif()
    list(APPEND members "${CMAKE_MATCH_2}")
  endforeach()
  list(JOIN members "," joined)
  list(APPEND batches "${joined}")
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# velmora_unity_check(<name> <targets...>): before the targets compile, the batches written
# under <name> are checked against the files as they are now.
function(velmora_unity_check name)
  file(STRINGS ${VELMORA_UNITY_DIR}/${name}.batches lines)
  list(TRANSFORM lines REPLACE "^[0-9]+ " "")
  set(stamp ${VELMORA_UNITY_DIR}/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${VELMORA_PYTHON3} ${VELMORA_UNITY_SCRIPT} --check ${VELMORA_UNITY_DIR}/${name}.batches
            --redraw ${VELMORA_UNITY_REDRAW} --stamp ${stamp}
    DEPENDS ${lines} ${VELMORA_UNITY_SCRIPT} ${VELMORA_UNITY_DIR}/${name}.batches
    COMMENT "Checking the batches of ${name}" VERBATIM)
  add_custom_target(${name}_batches DEPENDS ${stamp})
  foreach(target IN LISTS ARGN)
    add_dependencies(${target} ${name}_batches)
  endforeach()
endfunction()

# velmora_unity_build(<target> <size>): the target's C++ units compiled in batches of <size>.
# Units marked SKIP_UNITY_BUILD_INCLUSION are compiled on their own.
function(velmora_unity_build target size)
  if(NOT VELMORA_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
    list(APPEND files ${source})
  endforeach()
  velmora_unity_batches(${target} ${size} batches ${files})
  set(number 0)
  foreach(batch IN LISTS batches)
    math(EXPR number "${number} + 1")
    string(REPLACE "," ";" members "${batch}")
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${number})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  velmora_unity_check(${target} ${target})
endfunction()
