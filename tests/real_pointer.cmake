# A whole run in the real window under Xvfb, played with real pointer events, against the headless run; its
# recording replayed headless; an F9 animation; a recording cut short by closing the window.
if(TARGET ri3window)
  add_test(NAME window_whole_run_real_pointer
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/window/real_pointer_run.sh $<TARGET_FILE:ri3plus>
                   ${RI3_DATA_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/runs/everything_changed.txt
                   $<TARGET_FILE:xclose> $<TARGET_FILE:gif_info>)
  set_tests_properties(window_whole_run_real_pointer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()
if(TARGET ri3window AND RI3_SANITIZE)
  # As for the window host's own test: the leak check on, the display libraries' own leaks suppressed by name.
  set_tests_properties(window_whole_run_real_pointer PROPERTIES ENVIRONMENT "${RI3_WINDOW_SANITIZER_ENVIRONMENT}")
endif()
