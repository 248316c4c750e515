# The body of the toolchain files for Debian's cross compilers to other Linux
# machines (packages g++-MACHINE-linux-gnu): the including file sets
# CMAKE_SYSTEM_PROCESSOR. Programs run here under QEMU's user mode (package
# qemu-user), which the tests use as their emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(gradegen_cross_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)

set(CMAKE_C_COMPILER ${gradegen_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${gradegen_cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${gradegen_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(GRADEGEN_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
if(GRADEGEN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GRADEGEN_QEMU})
endif()
