# A whole run in the real window under Xvfb, played with real pointer events, against the headless run; its
# recording replayed headless; an F9 animation; a recording cut short by closing the window.
if(TARGET ri3window)
  add_test(NAME window_whole_run_real_pointer
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/window/real_pointer_run.sh $<TARGET_FILE:ri3plus>
                   ${RI3_DATA_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/runs/everything_changed.txt
                   $<TARGET_FILE:xclose> $<TARGET_FILE:animation_info>)
  set_tests_properties(window_whole_run_real_pointer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()
if(TARGET ri3window AND RI3_SANITIZE)
  # As for the window host's own test: the display libraries leak a few blocks at exit.
  set_tests_properties(window_whole_run_real_pointer PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
