# The fuzz target for --check (check_fuzz.cpp), built with Clang's libFuzzer
# and the address and undefined-behaviour sanitizers whatever compiler
# builds the rest, and run for a bounded number of inputs as a test.
find_program(CLANGXX NAMES clang++ clang++-14)
if(NOT CLANGXX)
  # Skipped with its reason, but under CI=true, where every test must run,
  # a failure.
  add_test(NAME fuzz.check_against_oracle
    COMMAND sh -c "echo 'skipped: clang++ is not installed (scripts/setup installs it)'; \
[ \"$CI\" = true ] && exit 1; exit 77")
  set_tests_properties(fuzz.check_against_oracle PROPERTIES
    LABELS fuzz TIMEOUT 10 SKIP_RETURN_CODE 77)
  return()
endif()
set(check_fuzz ${CMAKE_CURRENT_BINARY_DIR}/check_fuzz)
set(check_fuzz_sources ${GRADEGEN_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/check_fuzz.cpp)
add_custom_command(OUTPUT ${check_fuzz}
  COMMAND ${CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
          -fno-sanitize-recover=all -D_FILE_OFFSET_BITS=64 -Dmain=gradegen_main
          "-DGRADEGEN_VERSION=\"${PROJECT_VERSION}\"" "-DGRADEGEN_COPYRIGHT=\"\""
          -I${PROJECT_SOURCE_DIR}/src -o ${check_fuzz} ${check_fuzz_sources}
  DEPENDS ${check_fuzz_sources} ${GRADEGEN_HEADERS}
          ${CMAKE_CURRENT_SOURCE_DIR}/check_oracle.h
  COMMENT "Building the fuzz target check_fuzz with libFuzzer"
  VERBATIM)
add_custom_target(check_fuzz_target ALL DEPENDS ${check_fuzz})

# libFuzzer adds what it finds to the first folder, so the seeds are copied
# to a fresh one in the build at every run; a failing input is kept there.
set(fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
add_test(NAME fuzz.check_against_oracle
  COMMAND sh -c "rm -rf \"$1/corpus\" && mkdir -p \"$1/corpus\" && cp \"$2\"/* \"$1/corpus\" && \
exec \"$3\" -runs=$4 -seed=1 -artifact_prefix=\"$1/\" \"$1/corpus\""
          sh ${fuzz_work} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-corpus ${check_fuzz} ${GRADEGEN_FUZZ_RUNS})
set_tests_properties(fuzz.check_against_oracle PROPERTIES LABELS fuzz TIMEOUT 300)
