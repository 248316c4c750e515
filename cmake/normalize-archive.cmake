# Run by CPack after it has made a package (CPACK_POST_BUILD_SCRIPTS): makes
# the package again so that it holds nothing of the machine that made it.
# CPack's archives take each file's owner from the disk (the zip in an extra
# field of its own), and zip's entries follow the order of the folder
# listing. Here every entry of the tarball and the zip belongs to root (0/0)
# and keeps its mode, entries are sorted by name, and every time is
# SOURCE_DATE_EPOCH's. The modes come from the umask, which scripts/package
# sets. CPack's .deb gives its entries to root, but its Installed-Size adds up
# what the staged folders take on the packager's disk (4 KiB each on ext4,
# less on tmpfs), so its control file is written again with the size
# reckoned from the files alone, as dpkg-gencontrol reckons it.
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

# installed_size(TREE OUT): the Installed-Size of a package whose files are
# staged in TREE, in KiB: each regular file and symbolic link counts its size
# rounded up to whole KiB, and every other entry, TREE itself included,
# counts 1. The tree holds no hard links.
function(installed_size tree out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/*)
  list(FILTER entries EXCLUDE REGEX "^${tree}/DEBIAN(/|$)")
  set(total 1)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK ${entry})
      file(READ_SYMLINK ${entry} target)
      string(LENGTH "${target}" size)
    elseif(IS_DIRECTORY ${entry})
      math(EXPR total "${total} + 1")
      continue()
    else()
      file(SIZE ${entry} size)
    endif()
    math(EXPR total "${total} + (${size} + 1023) / 1024")
  endforeach()
  set(${out} ${total} PARENT_SCOPE)
endfunction()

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
  elseif(package MATCHES "\\.deb$")
    find_program(DPKG_DEB dpkg-deb REQUIRED)
    set(tree ${parent}/deb-tree)
    file(REMOVE_RECURSE ${tree})
    run(TMPDIR=${parent} ${DPKG_DEB} --raw-extract ${package} ${tree})
    installed_size(${tree} size)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control "${control}")
    if(NOT control MATCHES "\nInstalled-Size: ${size}\n")
      message(FATAL_ERROR "${package}: no Installed-Size in its control file")
    endif()
    file(WRITE ${tree}/DEBIAN/control "${control}")
    # dpkg-deb takes its times from SOURCE_DATE_EPOCH and sorts the entries;
    # gzip, as CPack made it, as xz's output may follow the number of cores.
    file(REMOVE ${package})
    run(TMPDIR=${parent} ${DPKG_DEB} --root-owner-group -Zgzip -z9 --build ${tree} ${package})
    file(REMOVE_RECURSE ${tree})
  endif()
endforeach()
