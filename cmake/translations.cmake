# The program's own texts in other languages: one gettext catalogue a language, po/<language>.po, checked and
# compiled by msgfmt into build/locale/<language>/LC_MESSAGES/ri3plus.mo, where the program in a build tree
# finds it (core/translations.hpp), and installed into the locale folder. po/ri3plus.pot is xgettext's list of
# the texts the code marks (Tr, TrLater): `make pot` writes it anew, and the test po_catalogues holds every
# catalogue to it.
find_program(RI3_MSGFMT msgfmt REQUIRED)
set(RI3_LANGUAGES ko)
set(RI3_CATALOGUES)
foreach(language ${RI3_LANGUAGES})
  set(po ${CMAKE_SOURCE_DIR}/po/${language}.po)
  set(mo ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/ri3plus.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${RI3_MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    VERBATIM)
  list(APPEND RI3_CATALOGUES ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(catalogues ALL DEPENDS ${RI3_CATALOGUES})
add_dependencies(ri3plus catalogues)

# The sources whose texts are marked, and xgettext's command over them (`make pot`; the test runs it too).
file(GLOB RI3_MARKED_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/core/*.[ch]pp ${CMAKE_SOURCE_DIR}/record/*.[ch]pp ${CMAKE_SOURCE_DIR}/host/*.[ch]pp
     ${CMAKE_SOURCE_DIR}/entry/*.[ch]pp)
list(SORT RI3_MARKED_SOURCES)
set(RI3_XGETTEXT_OPTIONS --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrLater --add-location=file
    --package-name=ri3plus --msgid-bugs-address=ri3plus@users.noreply.github.com)
find_program(RI3_XGETTEXT xgettext)
if(RI3_XGETTEXT)
  add_custom_target(pot
    COMMAND ${RI3_XGETTEXT} ${RI3_XGETTEXT_OPTIONS} --output=${CMAKE_SOURCE_DIR}/po/ri3plus.pot
            ${RI3_MARKED_SOURCES}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    VERBATIM)
endif()
