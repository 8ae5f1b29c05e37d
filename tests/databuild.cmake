# The builder's own code for its tests, and the built pictures they look at.
target_link_libraries(ri3_tests PRIVATE ri3databuild)
add_dependencies(ri3_tests pictures)
