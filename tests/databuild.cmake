# The builder's own code for its tests, and the built pictures they look at.
target_link_libraries(ri3_tests PRIVATE ri3databuild)
add_dependencies(ri3_tests pictures)
target_compile_definitions(ri3_tests PRIVATE RI3_DATABUILD="$<TARGET_FILE:databuild>")
add_dependencies(ri3_tests databuild)
