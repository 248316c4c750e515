# Fails unless PROGRAM (gradegen.exe) carries its application manifest where
# Windows looks for it, resource 1 of type 24 (RT_MANIFEST), asking to run
# as the invoker, naming Windows 7 to 11 as supported, and aware of long
# paths. OBJDUMP shows the resources.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
# The resource tree: a type's entry, then the table of its names.
if(NOT dump MATCHES "Entry: ID: 0x000018,[^\n]*\n[^\n]*Name Table[^\n]*\n[^\n]*Entry: ID: 0x000001,")
  message(FATAL_ERROR "${PROGRAM} has no resource 1 of type 24 (RT_MANIFEST)")
endif()

file(STRINGS ${PROGRAM} lines REGEX "<")
list(JOIN lines "\n" manifest)
set(expected
  "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
  "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"  # Windows 7
  "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>"  # Windows 8
  "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"  # Windows 8.1
  "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"  # Windows 10 and 11
  "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>")
foreach(element IN LISTS expected)
  string(FIND "${manifest}" "${element}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM}'s manifest lacks ${element}")
  endif()
  message(STATUS "manifest: ${element}")
endforeach()
