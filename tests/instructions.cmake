# The cost of a run in instructions, as callgrind counts them: the program
# linked statically beside a program that only opens, writes and closes ten
# files, and the program as built, plain and with --check. The counts are
# printed as figures of the test run.
add_executable(open_write_close open_write_close.cpp)
target_link_options(open_write_close PRIVATE -static)
add_executable(gradegen_static ${GRADEGEN_SOURCES})
target_link_libraries(gradegen_static PRIVATE gradegen_program_options)
target_link_options(gradegen_static PRIVATE -static)

add_test(NAME figures.instructions
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/count_instructions $<TARGET_FILE:open_write_close>
          $<TARGET_FILE:gradegen_static> $<TARGET_FILE:gradegen>)
set_tests_properties(figures.instructions PROPERTIES
  LABELS figures TIMEOUT 120 SKIP_RETURN_CODE 77)
# The figures' goals are those of the release build.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set_tests_properties(figures.instructions PROPERTIES ENVIRONMENT GRADEGEN_COST_GOALS=1)
endif()

# The same in the other build types, each built apart from this build.
add_test(NAME figures.needs_only_the_c_library_in_every_build_type
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/build-types
          -DREADELF=${READELF} -DCHECK=${CMAKE_CURRENT_SOURCE_DIR}/check_needed_libraries.cmake
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_build_types.cmake)
set_tests_properties(figures.needs_only_the_c_library_in_every_build_type PROPERTIES
  LABELS figures TIMEOUT 600)
