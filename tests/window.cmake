# The window host: the logic of its window and of its two threads, tested without SDL or a display; and the
# real host under Xvfb driven by real X pointer and key events.
add_executable(ri3_window_tests ${CMAKE_CURRENT_SOURCE_DIR}/window/window_layout_test.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/window/button_queue_test.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/window/window_hand_over_test.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/window/window_game_thread_test.cpp)
target_link_libraries(ri3_window_tests PRIVATE ri3host GTest::gtest GTest::gtest_main)
gtest_discover_tests(ri3_window_tests DISCOVERY_TIMEOUT 60)

if(TARGET ri3window)
  add_executable(window_probe ${CMAKE_CURRENT_SOURCE_DIR}/window/window_probe.cpp)
  target_link_libraries(window_probe PRIVATE ri3window ri3gfx)

  add_executable(make_fixture_data ${CMAKE_CURRENT_SOURCE_DIR}/window/make_fixture_data.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/support/fixture_data.cpp)
  target_include_directories(make_fixture_data PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(make_fixture_data PRIVATE ri3databuild)

  add_executable(gif_info ${CMAKE_CURRENT_SOURCE_DIR}/window/gif_info.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/gif_reader.cpp)
  target_include_directories(gif_info PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(gif_info PRIVATE PkgConfig::GIF)


  add_executable(silent_display ${CMAKE_CURRENT_SOURCE_DIR}/window/silent_display.cpp)

  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    add_executable(xclose ${CMAKE_CURRENT_SOURCE_DIR}/window/xclose.cpp)
    target_link_libraries(xclose PRIVATE PkgConfig::X11)
    add_test(NAME window_host_under_xvfb
             COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/window/window_host_test.sh
                     $<TARGET_FILE:window_probe> $<TARGET_FILE:xclose> $<TARGET_FILE:ri3plus>
                     $<TARGET_FILE:make_fixture_data> $<TARGET_FILE:silent_display>)
    # 77: no private display (Xvfb missing or it cannot start); the scripts say why.
    set_tests_properties(window_host_under_xvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
    if(RI3_SANITIZE)
      # The leak check stays on; only what the system's display libraries keep until exit is suppressed,
      # each by name (window/display_libraries.supp).
      set_tests_properties(window_host_under_xvfb PROPERTIES ENVIRONMENT "${RI3_WINDOW_SANITIZER_ENVIRONMENT}")
    endif()
  endif()
endif()
