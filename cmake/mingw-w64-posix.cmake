# Cross build of the IM layer's tests for 64-bit Windows with Debian's mingw-w64.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# The programs carry their C and C++ runtimes, so they run without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
