# `make package`: a Debian package of the install tree (scripts/package.sh builds it with Debian's flags).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ri3plus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RI3+ developers")
set(CPACK_PACKAGE_CONTACT "The RI3+ developers <ri3plus@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "face-building game from the days of DOS")
# Lines of at most 80 columns, as the control file wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "RI3+ is a faithful re-creation of MIRAVELLO 3 plus, a face-building game for\n"
  "DOS: 640x480 pixels, 16 colours, mouse only, texts in Korean and English.\n"
  "Widen and narrow a face outline, pick hair, eyes, nose, mouth and an extra on\n"
  "five carousel boards, and the game shades the face, dresses it, smooths it\n"
  "and grades it.\n"
  "\n"
  "It comes with a free data set of its own, drawn for this project; the\n"
  "original game's data files can be played instead.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${RI3_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_THREADS 0)
include(CPack)
