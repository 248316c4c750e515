# The fuzz targets for --check (check_fuzz.cpp) and for --answer's reading
# of inputs (input_fuzz.cpp), built with Clang's libFuzzer and the address and undefined-behaviour sanitizers whatever compiler
# builds the rest, and run for a bounded number of inputs as a test.
find_program(CLANGXX NAMES clang++ clang++-14)
if(NOT CLANGXX)
  # Skipped with their reason, but under CI=true, where every test must run,
  # a failure.
  foreach(test check_against_oracle input_against_oracle)
    add_test(NAME fuzz.${test}
      COMMAND sh -c "echo 'skipped: clang++ is not installed (scripts/setup installs it)'; \
[ \"$CI\" = true ] && exit 1; exit 77")
    set_tests_properties(fuzz.${test} PROPERTIES LABELS fuzz TIMEOUT 10 SKIP_RETURN_CODE 77)
  endforeach()
  return()
endif()
# fuzz_target(NAME TEST ORACLE CORPUS): builds NAME.cpp against the program's
# units and runs it as the test fuzz.TEST from the seeds in CORPUS.
# libFuzzer adds what it finds to the first folder, so the seeds are copied
# to a fresh one in the build at every run; a failing input is kept there.
function(fuzz_target name test oracle corpus)
  set(target ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(sources ${GRADEGEN_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=all -D_FILE_OFFSET_BITS=64 -Dmain=gradegen_main
            "-DGRADEGEN_VERSION=\"${PROJECT_VERSION}\"" "-DGRADEGEN_COPYRIGHT=\"\""
            -I${PROJECT_SOURCE_DIR}/src -o ${target} ${sources}
    DEPENDS ${sources} ${GRADEGEN_HEADERS} ${CMAKE_CURRENT_SOURCE_DIR}/${oracle}
    COMMENT "Building the fuzz target ${name} with libFuzzer"
    VERBATIM)
  add_custom_target(${name}_target ALL DEPENDS ${target})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-${name})
  add_test(NAME fuzz.${test}
    COMMAND sh -c "rm -rf \"$1/corpus\" && mkdir -p \"$1/corpus\" && cp \"$2\"/* \"$1/corpus\" && \
exec \"$3\" -runs=$4 -seed=1 -artifact_prefix=\"$1/\" \"$1/corpus\""
            sh ${work} ${CMAKE_CURRENT_SOURCE_DIR}/${corpus} ${target} ${GRADEGEN_FUZZ_RUNS})
  set_tests_properties(fuzz.${test} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# --check's verdicts, and --answer's reading of inputs.
fuzz_target(check_fuzz check_against_oracle check_oracle.h fuzz-corpus)
fuzz_target(input_fuzz input_against_oracle input_oracle.h input-fuzz-corpus)
