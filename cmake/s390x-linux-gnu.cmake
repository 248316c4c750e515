# Cross-builds for IBM Z Linux with g++-s390x-linux-gnu: a 64-bit big-endian
# machine, on which a slip in byte order would show.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
