# gradegen.exe, cross-built with MinGW-w64 and run under Wine by the same
# end-to-end tests as the native program.
find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)

include(cross_build.cmake)
gradegen_cross_build(windows mingw-w64-x86_64.cmake gradegen.exe)

# Wine in a prefix of the build's own, without its first-start dialogs.
set(wine ${CMAKE_BINARY_DIR}/wine)
file(CONFIGURE OUTPUT ${wine} CONTENT [[#!/bin/sh
export WINEPREFIX='@CMAKE_BINARY_DIR@/wineprefix'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
exec '@WINE64@' "$@"
]] @ONLY)
file(CHMOD ${wine} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)

# The prefix is made once, before the tests, so that Wine's messages on
# making it do not reach a test's standard error.
add_test(NAME windows.wine_prefix COMMAND ${wine} wineboot --init)
# A new prefix takes some seconds; on a slow machine, a minute or more.
set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)

gtest_discover_tests(e2e_test
  TEST_PREFIX windows.
  EXTRA_ARGS --program=${windows_gradegen} --emulator=${wine} --platform=windows
  PROPERTIES FIXTURES_REQUIRED wine LABELS windows TIMEOUT 60)

add_test(NAME windows.imports_only_system_dlls
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DPROGRAM=${windows_gradegen}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_imports.cmake)
set_tests_properties(windows.imports_only_system_dlls PROPERTIES LABELS windows TIMEOUT 30)

add_test(NAME windows.version_resource
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${windows_gradegen} -DVERSION=${PROJECT_VERSION}
          -DDESCRIPTION=${PROJECT_DESCRIPTION} -DCOPYRIGHT=${GRADEGEN_COPYRIGHT}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_version_resource.cmake)
set_tests_properties(windows.version_resource PROPERTIES LABELS windows TIMEOUT 30)
include(packages.cmake)
