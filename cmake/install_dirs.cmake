# Where the install puts the program, its shared objects and the data set: the program finds its shared
# objects and the data from its own place by these, and the install rules (cmake/install.cmake) put the files
# there.
include_guard(GLOBAL)
if(NOT DEFINED CMAKE_INSTALL_BINDIR)
  set(CMAKE_INSTALL_BINDIR games CACHE PATH "Where the game's program goes (games)")
endif()
include(GNUInstallDirs)
set(RI3_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/ri3plus CACHE PATH "Where the data set goes")
GNUInstallDirs_get_absolute_install_dir(RI3_INSTALLED_DATA_DIR RI3_INSTALL_DATADIR DATADIR)
# The program's own shared objects (the window host, the animation encoders; not libraries for others): in a
# folder of the package's.
set(RI3_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/ri3plus CACHE PATH "Where the program's shared objects go")
GNUInstallDirs_get_absolute_install_dir(RI3_INSTALLED_MODULE_DIR RI3_INSTALL_MODULEDIR LIBDIR)
