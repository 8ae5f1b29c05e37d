# The layer rules the include paths cannot check: relative includes, platform headers outside host/, and no
# change of the current directory (docs/architecture.md).
add_test(NAME source_layers COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/source_layers_test.sh ${CMAKE_SOURCE_DIR})
