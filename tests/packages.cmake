# The release packages as a user meets them, checked by tests/check_packages:
# `ctest -L packages`. The packaging, done once, is the checks' fixture.
set(check_packages ${CMAKE_CURRENT_SOURCE_DIR}/check_packages)

add_test(NAME packages.package COMMAND ${check_packages} ${CMAKE_BINARY_DIR} package)
# Two packagings from scratch, each building two programs.
set_tests_properties(packages.package PROPERTIES
  FIXTURES_SETUP packages LABELS packages TIMEOUT 1200 SKIP_RETURN_CODE 77)

set(package_checks
  reproducible sums
  tarball_files tarball_static tarball_no_build_path tarball_e2e tarball_chroot tarball_manual
  deb_fields deb_files deb_copyright deb_manual deb_e2e
  zip_files zip_imports zip_no_build_path zip_e2e)
foreach(check IN LISTS package_checks)
  add_test(NAME packages.${check} COMMAND ${check_packages} ${CMAKE_BINARY_DIR} ${check})
  # The slowest runs the end-to-end tests under Wine.
  set_tests_properties(packages.${check} PROPERTIES
    FIXTURES_REQUIRED "packages;wine" LABELS packages TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
