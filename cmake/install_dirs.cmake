# Where the install puts the program, the window's shared object and the data set: the entry's library finds the data from the program's
# place by these, and the install rules (cmake/install.cmake) put the files there.
include_guard(GLOBAL)
if(NOT DEFINED CMAKE_INSTALL_BINDIR)
  set(CMAKE_INSTALL_BINDIR games CACHE PATH "Where the game's program goes (games)")
endif()
include(GNUInstallDirs)
set(RI3_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/ri3plus CACHE PATH "Where the data set goes")
GNUInstallDirs_get_absolute_install_dir(RI3_INSTALLED_DATA_DIR RI3_INSTALL_DATADIR DATADIR)
# The window's shared object, the program's own (not a library for others): in a folder of the package's.
set(RI3_INSTALL_WINDOWDIR ${CMAKE_INSTALL_LIBDIR}/ri3plus CACHE PATH "Where the window host's shared object goes")
GNUInstallDirs_get_absolute_install_dir(RI3_INSTALLED_WINDOW_DIR RI3_INSTALL_WINDOWDIR LIBDIR)
