# Release packages, made by CPack from the install rules:
#   gen-VERSION-linux-MACHINE.tar.gz (TGZ) and gen_VERSION_ARCH.deb (DEB) on
#     Linux, for x86_64 (amd64) and, cross-built, aarch64 (arm64);
#   gen-VERSION-windows-x86_64.zip   (ZIP) from the MinGW-w64 cross build.
# scripts/package builds them all. The archives hold the ordinary install; the
# .deb follows Debian's layout, with a gzipped manual, a copyright file,
# Debian's changelog and lintian's overrides.

string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" gen_processor)
if(gen_processor MATCHES "^(amd64|x86_64|x64)$")
  set(gen_processor x86_64)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" gen_system)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "${GEN_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of grading data for an automatic judge")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "gen writes the grading data of one programming problem: five test cases,\n"
  "numbered 6 to 10, each an input file for a submitted solution and the\n"
  "expected output that a correct solution prints for it. The data are the\n"
  "same on every run and on every platform.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${gen_system}-${gen_processor})
set(CPACK_STRIP_FILES ON)
# Directories made while staging a package do not depend on the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  # The .deb is one package of its own components: the program, and Debian's
  # forms of the manual and the licence in place of the ordinary ones.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program debian)

  # Debian wants manuals gzipped, without a name or a time in the header.
  find_program(GZIP gzip REQUIRED)
  add_custom_command(OUTPUT gen.1.gz
    COMMAND ${GZIP} -9 -n -c gen.1 > gen.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/gen.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  add_custom_target(manual_gz ALL DEPENDS gen.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/gen.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME copyright COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME gen COMPONENT debian EXCLUDE_FROM_ALL)

  # A placeholder until a release sets it, here or in the environment of
  # scripts/package, whose workflow presets take no -D.
  set(gen_maintainer "${GEN_AUTHORS} <gen@invalid>")
  if(DEFINED ENV{GEN_PACKAGE_MAINTAINER})
    set(gen_maintainer "$ENV{GEN_PACKAGE_MAINTAINER}")
  endif()
  set(GEN_PACKAGE_MAINTAINER "${gen_maintainer}" CACHE STRING "The Maintainer field of the .deb")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GEN_PACKAGE_MAINTAINER}")

  # Debian's changelog, from CHANGELOG.md. The version has no Debian
  # revision, so the package is native and the file is changelog.gz.
  add_custom_command(OUTPUT changelog.gz
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/debian-changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            ${GEN_PACKAGE_MAINTAINER} changelog
    COMMAND ${GZIP} -9 -n -f changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian-changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)

  # CPack would take the build machine's architecture, also for a cross build.
  set(debian_architecture_x86_64 amd64)
  set(debian_architecture_aarch64 arm64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture_${gen_processor}})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A program that is not static needs the C and C++ runtime libraries.
  if(NOT GEN_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
