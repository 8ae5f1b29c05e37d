# The installed game: the install tree, a whole run of the installed program from a read-only data folder,
# the desktop files, the manual page, and the Debian package under lintian.
target_compile_definitions(ri3_tests PRIVATE RI3_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
                                             RI3_INSTALL_DATADIR="${RI3_INSTALL_DATADIR}")

add_test(NAME install_tree
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:ri3plus>
                 ${CMAKE_CURRENT_SOURCE_DIR}/runs/everything_changed.txt)
set_tests_properties(install_tree PROPERTIES TIMEOUT 120)

# The package is made from the build with Debian's hardening flags (not the sanitizer or fuzzing builds).
if(RI3_HARDENED)
  add_test(NAME package_lintian
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/package_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/runs/untouched.txt ${PROJECT_VERSION})
  # 77: lintian is not installed here; the script says so.
  set_tests_properties(package_lintian PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
