# What `cmake --install` puts where: the game in the games folder, its data set under share/games/ri3plus,
# and the desktop's view of it (entry, icons, AppStream metadata, manual page, docs), made at build time.
if(NOT DEFINED CMAKE_INSTALL_BINDIR)
  set(CMAKE_INSTALL_BINDIR games CACHE PATH "Where the game's program goes (games)")
endif()
include(GNUInstallDirs)
set(RI3_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/ri3plus CACHE PATH "Where the data set goes")
set(RI3_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/ri3plus)

# One reverse-domain id for the desktop entry, the icon and the AppStream component.
set(RI3_APP_ID io.github.ri3plus.ri3plus)
set(RI3_HOMEPAGE https://github.com/ri3plus/ri3plus)
set(RI3_SHOTS_URL https://raw.githubusercontent.com/ri3plus/ri3plus/main/docs/shots)
set(RI3_RELEASE_DATE 2026-12-21)

GNUInstallDirs_get_absolute_install_dir(RI3_INSTALLED_DATA_DIR RI3_INSTALL_DATADIR DATADIR)
set(RI3_INSTALLED_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/ri3plus)
set(RI3_INSTALLED_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${RI3_INSTALL_DOCDIR})
# The program finds its installed data from its own place, so a moved or unpacked tree works too.
file(RELATIVE_PATH RI3_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${RI3_INSTALLED_DATA_DIR})
# The package's own data folder is never written, however the program was reached.
target_compile_definitions(ri3app PRIVATE RI3_DATA_FROM_PROGRAM="${RI3_DATA_FROM_PROGRAM}"
                                          RI3_PACKAGE_DATA_DIR="${RI3_INSTALLED_DATA_DIR}")

set(RI3_INSTALL_SOURCES ${CMAKE_SOURCE_DIR}/assets/install)
set(RI3_INSTALL_BUILT ${CMAKE_BINARY_DIR}/install-files)
file(MAKE_DIRECTORY ${RI3_INSTALL_BUILT})

configure_file(${RI3_INSTALL_SOURCES}/${RI3_APP_ID}.desktop.in ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.desktop @ONLY)
configure_file(${RI3_INSTALL_SOURCES}/${RI3_APP_ID}.metainfo.xml.in ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${RI3_INSTALL_SOURCES}/ri3plus.6.scd.in ${RI3_INSTALL_BUILT}/ri3plus.6.scd @ONLY)

find_program(RI3_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(RI3_SCDOC scdoc REQUIRED)
find_program(RI3_GZIP gzip REQUIRED)

# The icon in the hicolor sizes, rendered from its SVG.
set(RI3_ICON_SVG ${RI3_INSTALL_SOURCES}/ri3plus.svg)
set(RI3_ICON_SIZES 16 22 24 32 48 64 128 256)
set(RI3_ICON_PNGS)
foreach(size ${RI3_ICON_SIZES})
  set(png ${RI3_INSTALL_BUILT}/icons/${size}x${size}/${RI3_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RI3_INSTALL_BUILT}/icons/${size}x${size}
    COMMAND ${RI3_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${RI3_ICON_SVG}
    DEPENDS ${RI3_ICON_SVG}
    VERBATIM)
  list(APPEND RI3_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${RI3_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${RI3_APP_ID}.svg)

# The manual page from its scdoc source, and the changelog, compressed as Debian wants them (no time stamp).
set(RI3_MAN_PAGE ${RI3_INSTALL_BUILT}/ri3plus.6)
add_custom_command(
  OUTPUT ${RI3_MAN_PAGE} ${RI3_MAN_PAGE}.gz
  COMMAND ${RI3_SCDOC} < ${RI3_INSTALL_BUILT}/ri3plus.6.scd > ${RI3_MAN_PAGE}
  COMMAND ${RI3_GZIP} -9 -n -f -k ${RI3_MAN_PAGE}
  DEPENDS ${RI3_INSTALL_BUILT}/ri3plus.6.scd
  VERBATIM)
add_custom_command(
  OUTPUT ${RI3_INSTALL_BUILT}/changelog.gz
  COMMAND ${RI3_GZIP} -9 -n -c ${RI3_INSTALL_SOURCES}/changelog > ${RI3_INSTALL_BUILT}/changelog.gz
  DEPENDS ${RI3_INSTALL_SOURCES}/changelog
  VERBATIM)
add_custom_target(install_files ALL DEPENDS ${RI3_ICON_PNGS} ${RI3_MAN_PAGE}.gz ${RI3_INSTALL_BUILT}/changelog.gz)

install(TARGETS ri3plus RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also loses the compiler's notes, as Debian's own tools strip them.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ri3plus\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
# Only the data set's own files: a FACE.DAT a run left in the build tree is never installed.
install(FILES ${RI3_PICTURE_FILES} ${RI3_DATA_DIR}/HANGUL.FNT ${RI3_DATA_DIR}/ENGLISH.FNT
        DESTINATION ${RI3_INSTALL_DATADIR})
install(FILES ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RI3_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${RI3_INSTALL_SOURCES}/copyright ${RI3_INSTALL_BUILT}/changelog.gz
        DESTINATION ${RI3_INSTALL_DOCDIR})
