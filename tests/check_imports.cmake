# Fails unless PROGRAM imports only DLLs that every 64-bit Windows ships, so
# that it runs without MinGW's runtime DLLs beside it, and no call that takes
# a name in the ANSI code page, which cannot hold every name that Windows
# does: a name reaches Windows through the wide calls only.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "no imported DLL found in ${PROGRAM}")
endif()
set(system_dlls kernel32.dll msvcrt.dll)
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  message(STATUS "imports ${dll}")
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not ship")
  endif()
endforeach()

# Windows' calls whose names end in A take their strings in the ANSI code
# page, as the C runtime's narrow calls on names do.
set(narrow_name_calls
    "(CreateFile|GetFileAttributes|GetFileAttributesEx|FindFirstFile|FindFirstFileEx|FindNextFile|"
    "SetCurrentDirectory|GetCurrentDirectory|CreateDirectory|RemoveDirectory|DeleteFile|MoveFile|"
    "MoveFileEx|CopyFile|GetFullPathName|CreateHardLink|CreateSymbolicLink|CreateMutex|OpenMutex|"
    "GetFinalPathNameByHandle|FormatMessage|GetCommandLine)A"
    "|_?(open|sopen|chdir|mkdir|rmdir|stat|stat64|unlink|remove|rename|access|fopen|freopen)")
string(REPLACE ";" "" narrow_name_calls "${narrow_name_calls}")
string(REGEX MATCHALL "\t[0-9a-f]+\t +[0-9]+  [A-Za-z_0-9]+" entries "${dump}")
if(NOT entries)
  message(FATAL_ERROR "no imported function found in ${PROGRAM}")
endif()
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".* " "" call "${entry}")
  if(call MATCHES "^(${narrow_name_calls})$")
    message(FATAL_ERROR "${PROGRAM} imports ${call}, which takes a name in the ANSI code page")
  endif()
endforeach()
