# The picture files of the data set, made by tools/databuild from assets/manifest.txt and the sources it names.
set(RI3_MANIFEST ${CMAKE_SOURCE_DIR}/assets/manifest.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RI3_MANIFEST})

# The files the manifest makes, so the build knows its outputs.
file(STRINGS ${RI3_MANIFEST} ri3_manifest_lines REGEX "^(picture|bank|textpicture)[ \t]")
set(RI3_PICTURE_FILES)
foreach(line ${ri3_manifest_lines})
  string(REGEX REPLACE "^[a-z]+[ \t]+([^ \t]+).*" "\\1" name "${line}")
  list(APPEND RI3_PICTURE_FILES ${RI3_DATA_DIR}/${name})
endforeach()

file(GLOB_RECURSE RI3_ART_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/*.svg ${CMAKE_SOURCE_DIR}/assets/*.png)
# The icon and the other files installed beside the game are no part of the data set.
list(FILTER RI3_ART_SOURCES EXCLUDE REGEX "/assets/install/")

set(RI3_PICTURES_STAMP ${CMAKE_BINARY_DIR}/pictures.stamp)
add_custom_command(
  OUTPUT ${RI3_PICTURES_STAMP}
  BYPRODUCTS ${RI3_PICTURE_FILES}
  COMMAND databuild --manifest ${RI3_MANIFEST} --assets ${CMAKE_SOURCE_DIR}/assets --out ${RI3_DATA_DIR}
          --fonts ${RI3_DATA_DIR} --stamp ${RI3_PICTURES_STAMP}
  DEPENDS databuild fontgen ${RI3_MANIFEST} ${RI3_ART_SOURCES}
  COMMENT "Building the data set's pictures"
  VERBATIM)
add_custom_target(pictures ALL DEPENDS ${RI3_PICTURES_STAMP})
# Labels are drawn with the game's fonts, so those come first.
add_dependencies(pictures font_files)
