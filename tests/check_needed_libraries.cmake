# Fails where PROGRAM, linked dynamically, needs a library beyond the C
# library: loading the C++ library (as a guarded static or an exception
# brings it in) costs more instructions than a whole run.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[([^]\n]+)\\]" needed "${dump}")
set(libraries "")
foreach(line IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${line}")
  list(APPEND libraries ${library})
endforeach()
list(FILTER libraries EXCLUDE REGEX "^libc\\.so")
if(libraries)
  message(FATAL_ERROR "${PROGRAM} needs ${libraries} beyond the C library")
endif()
message(STATUS "${PROGRAM} needs the C library alone")
