# Fails unless PROGRAM is an ELF program for MACHINE (as `readelf -h` names
# it: "Advanced Micro Devices X86-64", "AArch64", "IBM S/390") that is linked
# statically: no dynamic section, no interpreter.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${READELF} -h -l -d ${PROGRAM}
  OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCH "Machine: +([^\n]+)" line "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL MACHINE)
  message(FATAL_ERROR "${PROGRAM} is for ${CMAKE_MATCH_1}, not ${MACHINE}")
endif()
if(NOT dump MATCHES "There is no dynamic section" OR dump MATCHES "INTERP")
  message(FATAL_ERROR "${PROGRAM} is not linked statically:\n${dump}")
endif()
message(STATUS "${PROGRAM}: static, for ${MACHINE}")
