# Writes the page's service worker, SITE/sw.js, from its template: the list of files it keeps offline, and the
# build they are, a digest of all of them (and of the worker itself), which names its copy in the browser. A
# build that changes any file of the page is another copy, installed whole beside the old one.
#   cmake -DSITE=DIR -DTEMPLATE=sw.js "-DFILES=./;a;b;..." -P offline_copy.cmake
cmake_minimum_required(VERSION 3.20)
file(SHA256 ${TEMPLATE} digests)
foreach(name ${FILES})
  if(name STREQUAL "./")
    set(name index.html)
  endif()
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name}:${digest}\n")
endforeach()
string(SHA256 RI3_BUILD "${digests}")
string(SUBSTRING ${RI3_BUILD} 0 16 RI3_BUILD)
list(JOIN FILES "', '" RI3_OFFLINE_FILES)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
