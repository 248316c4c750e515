# Builds the program alone in each build type but Release, which the build
# that runs this is, and fails where one needs a library beyond the C
# library (check_needed_libraries.cmake).
cmake_minimum_required(VERSION 3.25)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
foreach(type IN ITEMS Debug RelWithDebInfo MinSizeRel)
  set(build ${WORK}/${type})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -DCMAKE_BUILD_TYPE=${type}
                          -DBUILD_TESTING=OFF
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target gradegen --parallel ${cores}
                    RESULT_VARIABLE result OUTPUT_QUIET)
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${type} build of the program failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADELF=${READELF} -DPROGRAM=${build}/gradegen
                          -P ${CHECK}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${type} build needs more than the C library")
  endif()
endforeach()
