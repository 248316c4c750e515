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
# The setter's small solutions that --strength runs are this machine's: the
# emulated gradegen starts them as the system's own.
gtest_discover_tests(e2e_test
  TEST_PREFIX ${machine}.
  EXTRA_ARGS --program=${${machine}_gradegen} --emulator=${QEMU_${machine}} ${quota_fs_option}
             --setter-programs=${CMAKE_CURRENT_BINARY_DIR}/setter_programs
             --wrong-programs=${CMAKE_CURRENT_BINARY_DIR}/wrong_programs
  PROPERTIES LABELS ${machine} TIMEOUT 60)

# What runs under QEMU must be the other machine's program, not this one's.
add_test(NAME ${machine}.static_program_for_the_machine
  COMMAND ${CMAKE_COMMAND} -DREADELF=${READELF} -DPROGRAM=${${machine}_gradegen}
          -DMACHINE=${machine}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_static_elf.cmake)
set_tests_properties(${machine}.static_program_for_the_machine PROPERTIES
  LABELS ${machine} TIMEOUT 30)

# The wrong solutions' programs, as contestants write them, built for the
# machine and held against the catalogue's models under QEMU.
find_program(CC_${machine} ${machine}-linux-gnu-gcc REQUIRED)
set(wrong_dir ${CMAKE_CURRENT_BINARY_DIR}/wrong_programs_${machine})
set(wrong_built "")
foreach(source IN LISTS wrong_programs)
  get_filename_component(wrong ${source} NAME_WE)
  add_custom_command(OUTPUT ${wrong_dir}/${wrong}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${wrong_dir}
    COMMAND ${CC_${machine}} -O2 -static -fwrapv -o ${wrong_dir}/${wrong} ${source}
    DEPENDS ${source} VERBATIM)
  list(APPEND wrong_built ${wrong_dir}/${wrong})
endforeach()
add_custom_target(wrong_programs_${machine} ALL DEPENDS ${wrong_built})
add_test(NAME ${machine}.WrongSolutionsAgainstPrograms
  COMMAND wrong_solutions_property_test --gtest_filter=WrongSolutionsAgainstPrograms.*)
set_tests_properties(${machine}.WrongSolutionsAgainstPrograms PROPERTIES LABELS ${machine}
  TIMEOUT 300 ENVIRONMENT "GRADEGEN_WRONG_PROGRAMS=${wrong_dir};GRADEGEN_EMULATOR=${QEMU_${machine}}")
