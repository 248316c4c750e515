# Fails unless PROGRAM (gradegen.exe) carries a version resource whose fields
# name VERSION, as Explorer shows them under the program's Properties.
cmake_minimum_required(VERSION 3.25)
# Only plain words: a bracket would make CMake read the list wrongly.
file(STRINGS ${PROGRAM} words ENCODING UTF-16LE REGEX "^[A-Za-z0-9 ().,-]+$")
set(expected
  "FileVersion=${VERSION}" "ProductVersion=${VERSION}" "ProductName=gradegen"
  "OriginalFilename=gradegen.exe" "FileDescription=${DESCRIPTION}" "LegalCopyright=${COPYRIGHT}")
foreach(field_value IN LISTS expected)
  string(REGEX MATCH "^[^=]+" field "${field_value}")
  string(REGEX REPLACE "^[^=]+=" "" value "${field_value}")
  list(FIND words "${field}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} has no ${field} in its version resource")
  endif()
  math(EXPR at "${at} + 1")
  list(GET words ${at} found)
  if(NOT found STREQUAL value)
    message(FATAL_ERROR "${PROGRAM}: ${field} is \"${found}\", not \"${value}\"")
  endif()
  message(STATUS "${field}: ${found}")
endforeach()
