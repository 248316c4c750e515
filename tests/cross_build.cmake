# gradegen_cross_build(NAME TOOLCHAIN PROGRAM [CMAKE_ARG...]): builds gradegen with the
# toolchain file cmake/TOOLCHAIN into the build folder NAME before e2e_test,
# and sets NAME_gradegen to the path of the program, named PROGRAM there.
include(ExternalProject)
function(gradegen_cross_build name toolchain program_name)
  set(dir ${CMAKE_BINARY_DIR}/${name})
  set(program ${dir}/${program_name})
  ExternalProject_Add(gradegen_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      -DBUILD_TESTING=OFF
      ${ARGN}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${program}
    INSTALL_COMMAND "")
  add_dependencies(e2e_test gradegen_${name})
  set(${name}_gradegen ${program} PARENT_SCOPE)
endfunction()
