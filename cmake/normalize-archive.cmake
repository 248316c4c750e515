# Run by CPack after it has made a package (CPACK_POST_BUILD_SCRIPTS): makes
# the tarball or the zip again from the staged files, so that the package
# does not record who made it. CPack's archives take each file's owner from
# the disk (the zip in an extra field of its own), and zip's entries follow
# the order of the folder listing. Here every entry belongs to root (0/0) and
# keeps its mode, entries are sorted by name, and every time is
# SOURCE_DATE_EPOCH's. The .deb is left as it is: CPack gives its entries to
# root. The modes come from the umask, which scripts/package sets.
cmake_minimum_required(VERSION 3.25)

# run(COMMAND...): runs a command in the staging folder's parent, with the
# names sorted alike whatever the packager's locale, and stops on failure.
function(run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC ${ARGN}
                  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The packages' time stamp is not set: SOURCE_DATE_EPOCH='${epoch}'")
endif()
# The folder that the archive holds, with the files of the package.
get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    find_program(TAR NAMES gtar tar REQUIRED)
    find_program(GZIP gzip REQUIRED)
    run(${TAR} --create --file=${package}.tar --format=gnu --sort=name
        --owner=root:0 --group=root:0 --mtime=@${epoch} ${top})
    run(${GZIP} -9 -n -f ${package}.tar)
    file(RENAME ${package}.tar.gz ${package})
  elseif(package MATCHES "\\.zip$")
    find_program(ZIP zip REQUIRED)
    # zip takes times from the disk; -X leaves out owners and extra times.
    string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
    run(find ${top} -exec touch -t ${stamp} {} +)
    file(REMOVE ${package})
    run(sh -c "find \"$1\" | sort | \"$2\" -X -9 -q \"$3\" -@" sh ${top} ${ZIP} ${package})
  endif()
endforeach()
