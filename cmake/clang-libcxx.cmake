# Builds with Clang and LLVM's C++ library (Debian packages clang, libc++-dev
# and libc++abi-dev): a third standard library besides libstdc++ and MinGW's.
# Everything in the build, GoogleTest included, must use the same library.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
