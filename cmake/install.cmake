# What `cmake --install` puts where: the game in the games folder, its data set under share/games/ri3plus,
# and the desktop's view of it (entry, icons, AppStream metadata, manual page, docs), made at build time.
# The folders themselves are cmake/install_dirs.cmake's.
include(${CMAKE_SOURCE_DIR}/cmake/install_dirs.cmake)
set(RI3_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/ri3plus)

# One reverse-domain id for the desktop entry, the icon and the AppStream component.
set(RI3_APP_ID io.github.ri3plus.ri3plus)
if(TARGET ri3window)
  target_compile_definitions(ri3window PRIVATE RI3_APP_ID="${RI3_APP_ID}")  # the window's class
endif()
set(RI3_HOMEPAGE https://github.com/ri3plus/ri3plus)
set(RI3_SHOTS_URL https://raw.githubusercontent.com/ri3plus/ri3plus/main/docs/shots)
set(RI3_RELEASE_DATE 2026-12-21)

set(RI3_INSTALLED_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/ri3plus)
set(RI3_INSTALLED_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${RI3_INSTALL_DOCDIR})
set(RI3_INSTALLED_LOCALE_DIR ${CMAKE_INSTALL_FULL_LOCALEDIR})

set(RI3_INSTALL_SOURCES ${CMAKE_SOURCE_DIR}/assets/install)
set(RI3_INSTALL_BUILT ${CMAKE_BINARY_DIR}/install-files)
file(MAKE_DIRECTORY ${RI3_INSTALL_BUILT})

configure_file(${RI3_INSTALL_SOURCES}/${RI3_APP_ID}.desktop.in ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.desktop @ONLY)
configure_file(${RI3_INSTALL_SOURCES}/${RI3_APP_ID}.metainfo.xml.in ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.metainfo.xml
               @ONLY)
configure_file(${RI3_INSTALL_SOURCES}/ri3plus.6.scd.in ${RI3_INSTALL_BUILT}/ri3plus.6.scd @ONLY)
configure_file(${RI3_INSTALL_SOURCES}/ri3plus.ko.6.scd.in ${RI3_INSTALL_BUILT}/ri3plus.ko.6.scd @ONLY)
# The package's README is the player's, not the developers' (which shows pictures the package does not hold).
configure_file(${RI3_INSTALL_SOURCES}/README.md.in ${RI3_INSTALL_BUILT}/README.md @ONLY)

# The icons and the manual page are for installing, not for playing: without their tools (`make package`
# installs them) the game builds all the same, and an install stops with the reason.
find_program(RI3_RSVG_CONVERT rsvg-convert)
find_program(RI3_SCDOC scdoc)
find_program(RI3_GZIP gzip REQUIRED)
if(NOT RI3_RSVG_CONVERT OR NOT RI3_SCDOC)
  message(STATUS "rsvg-convert or scdoc is not installed: no icons or manual page (make package installs them)")
  install(CODE "message(FATAL_ERROR \"the icons and the manual page need rsvg-convert (librsvg2-bin) and scdoc: \"
                                    \"run make package, or scripts/deps.sh package, and build again\")")
  return()
endif()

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

# The manual pages, in English and in Korean, from their scdoc sources, and the changelog, compressed as Debian
# wants them (no time stamp).
set(RI3_MAN_PAGE ${RI3_INSTALL_BUILT}/ri3plus.6)
set(RI3_KOREAN_MAN_PAGE ${RI3_INSTALL_BUILT}/ri3plus.ko.6)
foreach(page ${RI3_MAN_PAGE} ${RI3_KOREAN_MAN_PAGE})
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${RI3_SCDOC} < ${page}.scd > ${page}
    COMMAND ${RI3_GZIP} -9 -n -f -k ${page}
    DEPENDS ${page}.scd
    VERBATIM)
endforeach()
add_custom_command(
  OUTPUT ${RI3_INSTALL_BUILT}/changelog.gz
  COMMAND ${RI3_GZIP} -9 -n -c ${RI3_INSTALL_SOURCES}/changelog > ${RI3_INSTALL_BUILT}/changelog.gz
  DEPENDS ${RI3_INSTALL_SOURCES}/changelog
  VERBATIM)
add_custom_target(install_files ALL DEPENDS ${RI3_ICON_PNGS} ${RI3_MAN_PAGE}.gz ${RI3_KOREAN_MAN_PAGE}.gz
                                          ${RI3_INSTALL_BUILT}/changelog.gz)

install(TARGETS ri3plus RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(RI3_INSTALLED_BINARIES ${CMAKE_INSTALL_BINDIR}/ri3plus)
foreach(module ri3animation_module ri3window_module)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${RI3_INSTALL_MODULEDIR})
    list(APPEND RI3_INSTALLED_BINARIES ${RI3_INSTALL_MODULEDIR}/$<TARGET_FILE_NAME:${module}>)
  endif()
endforeach()
# A stripped install (the package's) also loses the compiler's notes, as Debian's own tools strip them.
foreach(binary ${RI3_INSTALLED_BINARIES})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
endforeach()
# Only the data set's own files: a FACE.DAT a run left in the build tree is never installed.
install(FILES ${RI3_PICTURE_FILES} ${RI3_DATA_DIR}/HANGUL.FNT ${RI3_DATA_DIR}/ENGLISH.FNT
        DESTINATION ${RI3_INSTALL_DATADIR})
install(FILES ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RI3_INSTALL_BUILT}/${RI3_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RI3_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${RI3_KOREAN_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ko/man6 RENAME ri3plus.6.gz)
install(FILES ${RI3_INSTALL_BUILT}/README.md ${RI3_INSTALL_SOURCES}/copyright ${RI3_INSTALL_BUILT}/changelog.gz
        DESTINATION ${RI3_INSTALL_DOCDIR})
