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

# Wine runs in a setting of the build's own, under BUILD/wine: its prefix,
# and the HOME, XDG folders and TMPDIR that Wine writes to, so that nothing
# of it lands in the user's. `wine/env COMMAND` runs a command in that
# setting, and `wine/run PROGRAM` runs a Windows program there. Wine's
# first-start dialogs and its menu entries for the desktop are turned off,
# and of its own messages only its errors are shown.
find_program(WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
set(wine_dir ${CMAKE_BINARY_DIR}/wine)
set(wine_env ${wine_dir}/env)
set(wine ${wine_dir}/run)
file(CONFIGURE OUTPUT ${wine_env} CONTENT [[#!/bin/sh
export WINEPREFIX='@wine_dir@/prefix'
export WINEDEBUG=-all,err+all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export HOME='@wine_dir@/home'
export XDG_CONFIG_HOME='@wine_dir@/home/.config'
export XDG_DATA_HOME='@wine_dir@/home/.local/share'
export XDG_CACHE_HOME='@wine_dir@/home/.cache'
export TMPDIR='@wine_dir@/tmp'
mkdir -p "$WINEPREFIX" "$HOME" "$TMPDIR" || exit 1
exec "$@"
]] @ONLY)
file(CONFIGURE OUTPUT ${wine} CONTENT [[#!/bin/sh
exec '@wine_env@' '@WINE64@' "$@"
]] @ONLY)

# Wine's server holds the state of every Wine process of the prefix. Left to
# itself, Debian's server ends as soon as its last program has, and the next
# program starts a new one. Programs that start while a server starts or ends
# race each other for the prefix's record of the server's folder, and one may
# fail at once. So the fixture starts one server that stays (-p) for all the
# tests and makes the prefix with it; its cleanup stops the server (-k), with
# Wine's own processes, and removes the server's folder.
# Wine's own processes live as long as the server: their output goes to a
# log, as a test's output stays open while any process holds it.
file(CONFIGURE OUTPUT ${wine_dir}/start CONTENT [[#!/bin/sh
# A server that an earlier run left, cut short, is stopped first.
'@wine_dir@/stop' || exit 1
log='@wine_dir@/start.log'
if '@wine_env@' '@WINESERVER@' -p && '@wine@' wineboot --init; then
    status=0
else
    status=1
fi </dev/null >"$log" 2>&1
[ "$status" = 0 ] || cat "$log"
exit "$status"
]] @ONLY)
# A Wine process that was still starting when its server went stays behind,
# waiting: whatever runs with this prefix is ended too.
file(CONFIGURE OUTPUT ${wine_dir}/stop CONTENT [[#!/bin/sh
'@wine_env@' '@WINESERVER@' -k
'@wine_env@' '@WINESERVER@' -w || exit 1
for environment in $(grep -l -s -x -F -z "WINEPREFIX=@wine_dir@/prefix" /proc/[0-9]*/environ); do
    pid=${environment#/proc/}
    kill -KILL "${pid%/environ}" 2>/dev/null
done
rm -rf '@wine_dir@/tmp'
]] @ONLY)
file(CHMOD ${wine_env} ${wine} ${wine_dir}/start ${wine_dir}/stop
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)

add_test(NAME windows.wine_start COMMAND ${wine_dir}/start)
# A new prefix takes some seconds; on a slow machine, a minute or more.
set_tests_properties(windows.wine_start PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)
add_test(NAME windows.wine_stop COMMAND ${wine_dir}/stop)
set_tests_properties(windows.wine_stop PROPERTIES FIXTURES_CLEANUP wine LABELS windows TIMEOUT 60)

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
