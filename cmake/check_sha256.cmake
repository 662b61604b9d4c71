# cmake -DFILE=<made file> -DPINNED=<file holding its SHA-256> -P check_sha256.cmake
# Fails, and removes FILE so that the next build makes it again, when FILE is not the pinned one.
file(SHA256 "${FILE}" actual)
file(STRINGS "${PINNED}" pinned LIMIT_COUNT 1 REGEX "^[0-9a-f]+")
string(REGEX MATCH "^[0-9a-f]+" pinned "${pinned}")
if(NOT actual STREQUAL pinned)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE} is not the pinned one (SHA-256 ${actual}, pinned ${pinned} in ${PINNED}): "
                      "the build host's converter changed the table")
endif()
