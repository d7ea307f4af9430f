# cmake -DROOT=<dir> -DALLOWED=<regex> -P CheckNoAsioIncludes.cmake
# Fails when a source or header below ROOT, other than those whose path relative to ROOT matches
# ALLOWED, includes Asio or Beast. Their templates cost tens of seconds in every unit that reads
# them, so they stay behind the few units that need them.
file(GLOB_RECURSE files "${ROOT}/*.h" "${ROOT}/*.hpp" "${ROOT}/*.cpp")
set(offenders "")
foreach(file IN LISTS files)
  file(RELATIVE_PATH relative "${ROOT}" "${file}")
  if(relative MATCHES "${ALLOWED}")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]boost/(asio|beast)")
  if(lines)
    list(APPEND offenders "${file}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Asio or Beast included outside ${ALLOWED}:\n  ${text}")
endif()
message(STATUS "No Asio or Beast include outside ${ALLOWED}")
