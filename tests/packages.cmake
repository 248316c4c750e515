# The release packages as a user meets them, checked by tests/check_packages:
# `ctest -L packages`. The packaging, done once, is the checks' fixture.
set(check_packages ${CMAKE_CURRENT_SOURCE_DIR}/check_packages)

add_test(NAME packages.package COMMAND ${check_packages} ${CMAKE_BINARY_DIR} package)
# Two packagings from scratch, each building two programs.
set_tests_properties(packages.package PROPERTIES
  FIXTURES_SETUP packages LABELS packages TIMEOUT 1200 SKIP_RETURN_CODE 77)

# add_package_checks(PREFIX ARGS CHECK...): one test PREFIX.CHECK for each
# check, run as `check_packages BUILD CHECK ARGS`.
function(add_package_checks prefix args)
  foreach(check IN LISTS ARGN)
    add_test(NAME ${prefix}.${check}
             COMMAND ${check_packages} ${CMAKE_BINARY_DIR} ${check} ${args})
    # The slowest checks package the tree again, or run the end-to-end tests
    # under Wine or QEMU.
    set_tests_properties(${prefix}.${check} PROPERTIES
      FIXTURES_REQUIRED "packages;wine" LABELS packages TIMEOUT 180 SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

add_package_checks(packages "" reproducible reprotest another_packager sums export zip_files zip_texts zip_readme_links zip_imports zip_no_build_path zip_e2e)
foreach(machine IN ITEMS x86_64 aarch64)
  add_package_checks(packages.${machine} ${machine}
    tarball_files tarball_readme_links tarball_static tarball_no_build_path tarball_e2e tarball_manual
    deb_fields deb_installed_size deb_files deb_not_in_debian deb_install deb_copyright deb_manual deb_static deb_e2e
    deb_lintian)
endforeach()
# An empty root holds no emulator, so only this machine's program runs there.
add_package_checks(packages.x86_64 x86_64 tarball_chroot)
# reprotest packages the tree twice more, through FUSE and faketime.
set_tests_properties(packages.reprotest PROPERTIES TIMEOUT 900)
# The whole end-to-end suite in one process, which takes about three
# minutes on this machine's own program, and longer under QEMU.
set_tests_properties(packages.x86_64.tarball_e2e packages.x86_64.deb_e2e
  packages.aarch64.tarball_e2e packages.aarch64.deb_e2e PROPERTIES TIMEOUT 600)
