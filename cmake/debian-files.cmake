# Run by the install of the .deb's component `debian` (see packaging.cmake):
# makes Debian's forms of the manual and of the changes and installs them.
# GRADEGEN_MANUAL, GRADEGEN_CHANGELOG, GRADEGEN_CHANGELOG_SCRIPT,
# GRADEGEN_MAINTAINER, GRADEGEN_WORK_DIR, GRADEGEN_MANDIR and GRADEGEN_DOCDIR
# are set by the caller.
find_program(GRADEGEN_GZIP gzip)
if(NOT GRADEGEN_GZIP)
  message(FATAL_ERROR "The .deb needs gzip for its manual and changelog; install gzip.")
endif()
file(MAKE_DIRECTORY ${GRADEGEN_WORK_DIR})

# run(COMMAND...): runs a command in the work folder, and stops on failure.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${GRADEGEN_WORK_DIR}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Debian wants manuals and changelogs gzipped, without a name or a time in
# the header.
file(COPY_FILE ${GRADEGEN_MANUAL} ${GRADEGEN_WORK_DIR}/gradegen.1)
run(${GRADEGEN_CHANGELOG_SCRIPT} ${GRADEGEN_CHANGELOG} "${GRADEGEN_MAINTAINER}" changelog)
run(${GRADEGEN_GZIP} -9 -n -f gradegen.1 changelog)

file(INSTALL ${GRADEGEN_WORK_DIR}/gradegen.1.gz
     DESTINATION ${CMAKE_INSTALL_PREFIX}/${GRADEGEN_MANDIR}/man1)
# The version has no Debian revision, so the package is native and the file
# is changelog.gz.
file(INSTALL ${GRADEGEN_WORK_DIR}/changelog.gz
     DESTINATION ${CMAKE_INSTALL_PREFIX}/${GRADEGEN_DOCDIR})
