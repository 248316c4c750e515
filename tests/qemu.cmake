# gradegen for another Linux machine (GRADEGEN_TEST_MACHINE), cross-built statically
# with Debian's cross compiler and run by the same end-to-end tests under
# QEMU's user mode.
set(machine ${GRADEGEN_TEST_MACHINE})
if(NOT machine MATCHES "^(aarch64|s390x)$")
  message(FATAL_ERROR "GRADEGEN_TEST_MACHINE: ${machine} is none of aarch64 and s390x")
endif()
find_program(QEMU_${machine} qemu-${machine} REQUIRED)
find_program(READELF readelf REQUIRED)

include(cross_build.cmake)
gradegen_cross_build(${machine} ${machine}-linux-gnu.cmake gradegen -DGRADEGEN_STATIC=ON)

# Everything runs under the emulator, which starts slower than the machine.
gtest_discover_tests(e2e_test
  TEST_PREFIX ${machine}.
  EXTRA_ARGS --program=${${machine}_gradegen} --emulator=${QEMU_${machine}} ${quota_fs_option}
  PROPERTIES LABELS ${machine} TIMEOUT 60)

# What runs under QEMU must be the other machine's program, not this one's.
add_test(NAME ${machine}.static_program_for_the_machine
  COMMAND ${CMAKE_COMMAND} -DREADELF=${READELF} -DPROGRAM=${${machine}_gradegen}
          -DMACHINE=${machine}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_static_elf.cmake)
set_tests_properties(${machine}.static_program_for_the_machine PROPERTIES
  LABELS ${machine} TIMEOUT 30)
