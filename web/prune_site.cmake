# Removes from the page's folder every file the page no longer has (a module renamed or removed), so that a
# copy of the folder to a server holds the page as built and nothing stale beside it.
#   cmake -DSITE=DIR "-DKEEP=name;name;..." -P prune_site.cmake
cmake_minimum_required(VERSION 3.20)
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name ${present})
  if(NOT IS_DIRECTORY ${SITE}/${name} AND NOT name IN_LIST KEEP)
    message(STATUS "The page no longer has ${name}: removed from ${SITE}")
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()
