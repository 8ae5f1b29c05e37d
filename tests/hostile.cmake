# The real program against hostile data folders and inputs, two runs at once, kills, full and read-only disks.
add_test(NAME hostile_runs
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/hostile_runs_test.sh $<TARGET_FILE:ri3plus> ${RI3_DATA_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/runs ${RI3_INSTALLED_DATA_DIR})
set_tests_properties(hostile_runs PROPERTIES TIMEOUT 300)
