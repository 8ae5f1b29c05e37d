# The game in a browser page: the game's code and the web host compiled to WebAssembly by emcc (the libraries
# are CMakeLists.txt's), and the page around it, laid out in ${CMAKE_BINARY_DIR}/site. The data set and the
# text screen's glyphs are made by the native build's tools, so that build comes first (`make web` sees to it).

set(RI3_SITE ${CMAKE_BINARY_DIR}/site)

add_executable(ri3plus ${CMAKE_SOURCE_DIR}/entry/web_main.cpp)
target_link_libraries(ri3plus PRIVATE ri3entry ri3web)
target_compile_definitions(ri3plus PRIVATE RI3_VERSION="${PROJECT_VERSION}")  # named in the page's recordings
set_target_properties(ri3plus PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${RI3_SITE})
# ASYNCIFY: the game's waits and polls suspend it and hand the browser its turn. MODULARIZE: every run (play
# again, another data folder) is a new instance of the same compiled code.
target_link_options(ri3plus PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createRi3plus -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sEXPORTED_RUNTIME_METHODS=FS -sEXPORTED_FUNCTIONS=_main,_ri3_web_pointer,_ri3_web_frame,_ri3_web_quit,_ri3_web_set_paused)

# The page's own files, the game's icon for the installed page, and the data set packed into one file with its
# table of contents, which also has the code's sizes (for an honest progress line): so the code comes first.
# The page's modules (every web/*.js) come as two: first_load.js, which the HTML runs first, and page.js with
# every module it imports in one file (web/bundle.mjs), so that the page asks for one file, not one a module.
file(GLOB RI3_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.css
     ${CMAKE_SOURCE_DIR}/web/*.webmanifest)
list(APPEND RI3_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/first_load.js)
file(GLOB RI3_PAGE_MODULES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.js)
list(REMOVE_ITEM RI3_PAGE_MODULES ${CMAKE_SOURCE_DIR}/web/sw.js)
find_program(RI3_NODE_PROGRAM node REQUIRED)
# The service worker keeps an offline copy of all of the page: its own files and those the build makes. Its
# list is written into it from the page's, and the build's digest of them (web/offline_copy.cmake).
set(RI3_OFFLINE_FILES ./ page.js ri3plus.js ri3plus.wasm data.json data.bin icon.svg icon-192.png icon-512.png)
foreach(path ${RI3_PAGE_FILES})
  get_filename_component(name ${path} NAME)
  list(APPEND RI3_OFFLINE_FILES ${name})
endforeach()
list(SORT RI3_OFFLINE_FILES)
set(RI3_SITE_FILES ${RI3_OFFLINE_FILES} sw.js demo.txt)
list(REMOVE_ITEM RI3_SITE_FILES ./)
find_program(RI3_RSVG_CONVERT rsvg-convert REQUIRED)
set(RI3_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/install/ri3plus.svg)
file(GLOB RI3_DATA_FILES CONFIGURE_DEPENDS ${RI3_NATIVE_BUILD}/data/*)
list(FILTER RI3_DATA_FILES EXCLUDE REGEX ".*/FACE\\.DAT$")
set(RI3_PAGE_STAMP ${CMAKE_BINARY_DIR}/page.stamp)
add_custom_command(
  OUTPUT ${RI3_PAGE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RI3_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${RI3_PAGE_FILES} ${RI3_SITE}
  COMMAND ${RI3_NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/web/bundle.mjs ${CMAKE_SOURCE_DIR}/web/page.js ${RI3_SITE}/page.js
          first_load.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/demo/demo.txt ${RI3_SITE}/demo.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${RI3_ICON_SVG} ${RI3_SITE}/icon.svg
  COMMAND ${RI3_RSVG_CONVERT} --width 192 --height 192 --output ${RI3_SITE}/icon-192.png ${RI3_ICON_SVG}
  COMMAND ${RI3_RSVG_CONVERT} --width 512 --height 512 --output ${RI3_SITE}/icon-512.png ${RI3_ICON_SVG}
  COMMAND ${CMAKE_COMMAND} -DOUT=${RI3_SITE} "-DFILES=${RI3_DATA_FILES}"
          "-DCODE=${RI3_SITE}/ri3plus.js;${RI3_SITE}/ri3plus.wasm" -P ${CMAKE_SOURCE_DIR}/web/pack_data.cmake
  COMMAND ${CMAKE_COMMAND} -DSITE=${RI3_SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js "-DFILES=${RI3_OFFLINE_FILES}"
          -P ${CMAKE_SOURCE_DIR}/web/offline_copy.cmake
  COMMAND ${CMAKE_COMMAND} -DSITE=${RI3_SITE} "-DKEEP=${RI3_SITE_FILES}" -P ${CMAKE_SOURCE_DIR}/web/prune_site.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${RI3_PAGE_STAMP}
  DEPENDS ${RI3_PAGE_FILES} ${RI3_PAGE_MODULES} ${CMAKE_SOURCE_DIR}/web/bundle.mjs ${RI3_DATA_FILES} ${CMAKE_SOURCE_DIR}/assets/demo/demo.txt ${RI3_ICON_SVG}
          ${CMAKE_SOURCE_DIR}/web/pack_data.cmake ${CMAKE_SOURCE_DIR}/web/prune_site.cmake
          ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/offline_copy.cmake ri3plus
  COMMENT "Laying out the page in ${RI3_SITE}"
  VERBATIM)
add_custom_target(page ALL DEPENDS ${RI3_PAGE_STAMP})
