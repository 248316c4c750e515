# gradegen.exe, cross-built with MinGW-w64 and run under Wine by the same
# end-to-end tests as the native program.
find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
# Without its preloader, which reserves the addresses that Windows programs
# expect before anything else is mapped, Wine starts a program on whatever
# the address space randomisation left free: about one start in a thousand
# fails with "failed to map the shared user data", and exits 1.
find_program(WINE64_PRELOADER wine64-preloader PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)

include(cross_build.cmake)
gradegen_cross_build(windows mingw-w64-x86_64.cmake gradegen.exe)

# Wine runs in a setting of the build's own, under BUILD/wine, kept by the
# script tests/wine: `wine/env COMMAND` runs a command in that setting,
# `wine/run PROGRAM` runs a Windows program there, and the fixture's
# `wine/start` and `wine/stop` start and stop the one Wine server that the
# tests share. Each is a link to the script, which takes what to do from the
# link's name and Wine's programs from wine/settings.
find_program(WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
set(wine_dir ${CMAKE_BINARY_DIR}/wine)
set(wine ${wine_dir}/run)
file(MAKE_DIRECTORY ${wine_dir})
file(WRITE ${wine_dir}/settings "WINE64=${WINE64}\nWINESERVER=${WINESERVER}\n")
foreach(action IN ITEMS env run start stop)
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/wine ${wine_dir}/${action} SYMBOLIC)
endforeach()

add_test(NAME windows.wine_start COMMAND ${wine_dir}/start)
# A new prefix takes some seconds; on a slow machine, a minute or more.
set_tests_properties(windows.wine_start PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)
add_test(NAME windows.wine_stop COMMAND ${wine_dir}/stop)
set_tests_properties(windows.wine_stop PROPERTIES FIXTURES_CLEANUP wine LABELS windows TIMEOUT 60)

# A Windows program that holds a file open without sharing, for the case of
# a data file in use by another program.
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
set(file_holder ${CMAKE_CURRENT_BINARY_DIR}/hold_file.exe)
add_custom_command(OUTPUT ${file_holder}
  COMMAND ${MINGW_CXX} -std=c++17 -O2 -Wall -static -o ${file_holder}
          ${CMAKE_CURRENT_SOURCE_DIR}/hold_file.cpp
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/hold_file.cpp
  COMMENT "Cross-building hold_file.exe"
  VERBATIM)
add_custom_target(hold_file DEPENDS ${file_holder})
add_dependencies(e2e_test hold_file)

# The wrong solutions' programs, as contestants write them, built for
# Windows and held against the catalogue's models under Wine; and the
# setter's small solutions that --strength runs. Each is named as on Linux, without .exe, so that the
# tests name them alike; Windows runs a program by its contents.
find_program(MINGW_CC x86_64-w64-mingw32-gcc REQUIRED)
set(wrong_dir ${CMAKE_CURRENT_BINARY_DIR}/wrong_programs_windows)
set(setter_dir ${CMAKE_CURRENT_BINARY_DIR}/setter_programs_windows)
set(wrong_built "")
foreach(source IN LISTS wrong_programs setter_programs)
  get_filename_component(name ${source} NAME_WE)
  if(source IN_LIST wrong_programs)
    set(folder ${wrong_dir})
  else()
    set(folder ${setter_dir})
  endif()
  add_custom_command(OUTPUT ${folder}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${MINGW_CC} -O2 -static -fwrapv -Wno-unused-result -o ${folder}/${name}.exe ${source}
    COMMAND ${CMAKE_COMMAND} -E rename ${folder}/${name}.exe ${folder}/${name}
    DEPENDS ${source} VERBATIM)
  list(APPEND wrong_built ${folder}/${name})
endforeach()
add_custom_target(wrong_programs_windows ALL DEPENDS ${wrong_built})
add_dependencies(e2e_test wrong_programs_windows)

gtest_discover_tests(e2e_test
  TEST_PREFIX windows.
  EXTRA_ARGS --program=${windows_gradegen} --emulator=${wine} --platform=windows
             --file-holder=${file_holder} ${quota_fs_option}
             --setter-programs=${setter_dir} --wrong-programs=${wrong_dir}
  PROPERTIES FIXTURES_REQUIRED wine LABELS windows TIMEOUT 60)
add_test(NAME windows.WrongSolutionsAgainstPrograms
  COMMAND wrong_solutions_property_test --gtest_filter=WrongSolutionsAgainstPrograms.*)
set_tests_properties(windows.WrongSolutionsAgainstPrograms PROPERTIES LABELS windows
  TIMEOUT 600 FIXTURES_REQUIRED wine
  ENVIRONMENT "GRADEGEN_WRONG_PROGRAMS=${wrong_dir};GRADEGEN_EMULATOR=${wine}")

add_test(NAME windows.imports_system_dlls_and_wide_calls
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DPROGRAM=${windows_gradegen}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_imports.cmake)
set_tests_properties(windows.imports_system_dlls_and_wide_calls PROPERTIES LABELS windows TIMEOUT 30)

add_test(NAME windows.version_resource
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${windows_gradegen} -DVERSION=${PROJECT_VERSION}
          -DDESCRIPTION=${PROJECT_DESCRIPTION} -DCOPYRIGHT=${GRADEGEN_COPYRIGHT}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_version_resource.cmake)
set_tests_properties(windows.version_resource PROPERTIES LABELS windows TIMEOUT 30)
include(packages.cmake)

add_test(NAME windows.manifest
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DPROGRAM=${windows_gradegen}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_manifest.cmake)
set_tests_properties(windows.manifest PROPERTIES LABELS windows TIMEOUT 30)

# gradegen.exe under a Wine made on a machine without a network or a host
# name, as a fresh container is: Wine's own errors stay off the program's
# standard error.
add_test(NAME windows.wine_offline
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_wine_offline ${wine_dir}/settings ${windows_gradegen})
set_tests_properties(windows.wine_offline PROPERTIES LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77)
