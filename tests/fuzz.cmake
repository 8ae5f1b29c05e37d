# Fuzz targets for every reader of outside input: picture files, sprite banks, text pictures, the two fonts,
# FACE.DAT, the input script and the command line.
# Every build replays the committed seed corpora through the same code (ctest fuzz_replay_*); with RI3_FUZZ
# (preset "fuzz", clang) the libFuzzer binaries fuzz_TARGET are built too
# (scripts/fuzz.sh runs them).
add_library(ri3fuzzwork STATIC ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_entries.cpp)
target_link_libraries(ri3fuzzwork PUBLIC ri3entry)
target_include_directories(ri3fuzzwork PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(ri3_fuzz_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(ri3_fuzz_replay PRIVATE ri3fuzzwork)

foreach(target picture bank text hangul_font latin_font face script command_line)
  add_test(NAME fuzz_replay_${target}
           COMMAND ri3_fuzz_replay ${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
  if(RI3_FUZZ)
    add_executable(fuzz_${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp)
    target_link_libraries(fuzz_${target} PRIVATE ri3fuzzwork)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
endforeach()
