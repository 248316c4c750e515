# Release packages, made by CPack from the install rules:
#   gradegen-VERSION-linux-MACHINE.tar.gz (TGZ) and gradegen_VERSION_ARCH.deb (DEB) on
#     Linux, for x86_64 (amd64) and, cross-built, aarch64 (arm64);
#   gradegen-VERSION-windows-x86_64.zip   (ZIP) from the MinGW-w64 cross build.
# scripts/package builds them all. The archives hold the ordinary install; the
# .deb follows Debian's layout, with a gzipped manual, a copyright file,
# Debian's changelog and lintian's overrides.

string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" gradegen_processor)
if(gradegen_processor MATCHES "^(amd64|x86_64|x64)$")
  set(gradegen_processor x86_64)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" gradegen_system)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${GRADEGEN_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of grading data for an automatic judge")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "gradegen writes the grading data of one programming problem: five test cases,\n"
  "numbered 6 to 10, each an input file for a submitted solution and the\n"
  "expected output that a correct solution prints for it. The data are the\n"
  "same on every run and on every platform.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${gradegen_system}-${gradegen_processor})
set(CPACK_STRIP_FILES ON)
# The same bytes whoever packages (scripts/package also sets the umask).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/normalize-archive.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  # The .deb is one package of its own components: the program, and Debian's
  # forms of the manual and the licence in place of the ordinary ones.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program debian)

  # A placeholder until a release sets it, here or in the environment of
  # scripts/package, whose workflow presets take no -D.
  set(gradegen_maintainer "${GRADEGEN_AUTHORS} <gradegen@invalid>")
  if(DEFINED ENV{GRADEGEN_PACKAGE_MAINTAINER})
    set(gradegen_maintainer "$ENV{GRADEGEN_PACKAGE_MAINTAINER}")
  endif()
  set(GRADEGEN_PACKAGE_MAINTAINER "${gradegen_maintainer}" CACHE STRING "The Maintainer field of the .deb")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRADEGEN_PACKAGE_MAINTAINER}")

  # Debian's forms of the manual (gzipped) and of the changes (its changelog
  # format) are made only when the .deb is staged, so that a plain build
  # needs neither gzip nor Debian's formats.
  install(CODE "
    set(GRADEGEN_MANUAL [[${PROJECT_BINARY_DIR}/gradegen.1]])
    set(GRADEGEN_CHANGELOG [[${PROJECT_SOURCE_DIR}/CHANGELOG.md]])
    set(GRADEGEN_CHANGELOG_SCRIPT [[${PROJECT_SOURCE_DIR}/cmake/debian-changelog]])
    set(GRADEGEN_MAINTAINER [[${GRADEGEN_PACKAGE_MAINTAINER}]])
    set(GRADEGEN_WORK_DIR [[${PROJECT_BINARY_DIR}/debian]])
    set(GRADEGEN_MANDIR [[${CMAKE_INSTALL_MANDIR}]])
    set(GRADEGEN_DOCDIR [[${CMAKE_INSTALL_DOCDIR}]])
    include([[${PROJECT_SOURCE_DIR}/cmake/debian-files.cmake]])"
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME copyright COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME gradegen COMPONENT debian EXCLUDE_FROM_ALL)

  # CPack would take the build machine's architecture, also for a cross build.
  set(debian_architecture_x86_64 amd64)
  set(debian_architecture_aarch64 arm64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture_${gradegen_processor}})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A program that is not static needs the C and C++ runtime libraries.
  if(NOT GRADEGEN_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
