# The page in a real browser: Debian's chromium driven by playwright-core (tests/web/, `make deps` installs
# both), each test with its own static server on a free port of 127.0.0.1. The page is what `make web` built
# into build-web/site; without it, or without the browser, these tests fail rather than pass unseen.
find_program(RI3_NODE node)
if(NOT RI3_NODE)
  set(RI3_NODE node)
endif()
set(RI3_WEB_SITE ${CMAKE_SOURCE_DIR}/build-web/site)
set(RI3_WEB_ARGS --site ${RI3_WEB_SITE} --ri3plus $<TARGET_FILE:ri3plus> --data ${RI3_DATA_DIR})
set(RI3_WEB_TESTS
  "web_whole_run_real_clicks|whole_run.mjs|${CMAKE_CURRENT_SOURCE_DIR}/runs/everything_changed.txt|300"
  "web_face_dat_storage|face_dat_storage.mjs|${CMAKE_CURRENT_SOURCE_DIR}/runs/untouched.txt|200"
  "web_start_up_stop|start_up_stop.mjs||150"
  "web_load_failures|load_failures.mjs||120"
  "web_touch_and_keys|touch_and_keys.mjs||150"
  "web_screens|screens.mjs||240"
  "web_own_folder|own_folder.mjs||200"
  "web_server|server.mjs||120"
  "web_offline|offline.mjs||150"
  "web_access_and_links|access_and_links.mjs||150")
foreach(entry ${RI3_WEB_TESTS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 program)
  list(GET fields 2 script)
  list(GET fields 3 timeout)
  set(extra)
  if(script)
    set(extra --script ${script})
  endif()
  add_test(NAME ${name} COMMAND ${RI3_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/${program} ${RI3_WEB_ARGS} ${extra})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS web)
endforeach()
