# Fails unless PROGRAM is an ELF program for MACHINE (x86_64, aarch64 or
# s390x) that is linked statically: no dynamic section, no interpreter.
cmake_minimum_required(VERSION 3.25)
# The machines as `readelf -h` names them.
set(elf_machine_x86_64 "Advanced Micro Devices X86-64")
set(elf_machine_aarch64 "AArch64")
set(elf_machine_s390x "IBM S/390")
if(NOT DEFINED elf_machine_${MACHINE})
  message(FATAL_ERROR "no machine ${MACHINE}")
endif()
set(elf_machine "${elf_machine_${MACHINE}}")
execute_process(COMMAND ${READELF} -h -l -d ${PROGRAM}
  OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCH "Machine: +([^\n]+)" line "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL elf_machine)
  message(FATAL_ERROR "${PROGRAM} is for ${CMAKE_MATCH_1}, not ${elf_machine}")
endif()
if(NOT dump MATCHES "There is no dynamic section" OR dump MATCHES "INTERP")
  message(FATAL_ERROR "${PROGRAM} is not linked statically:\n${dump}")
endif()
message(STATUS "${PROGRAM}: static, for ${MACHINE}")
