# The page's layout removes what the page no longer has and keeps the rest: a folder with a kept file, a stale
# one and a folder is pruned to the kept file and the folder.
#   cmake -DSCRIPT=web/prune_site.cmake -DWORK=DIR -P prune_site_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/site/sub)
file(WRITE ${WORK}/site/page.js "kept")
file(WRITE ${WORK}/site/share.js "stale")
execute_process(COMMAND ${CMAKE_COMMAND} -DSITE=${WORK}/site "-DKEEP=page.js;sw.js" -P ${SCRIPT}
                RESULT_VARIABLE status)
file(GLOB left RELATIVE ${WORK}/site ${WORK}/site/*)
list(SORT left)
if(NOT status EQUAL 0 OR NOT left STREQUAL "page.js;sub")
  message(FATAL_ERROR "after pruning: '${left}' (status ${status}), not 'page.js;sub'")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "a stale file removed, the page's own file and a folder kept")
