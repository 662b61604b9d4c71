# Cross build for 64-bit Windows against the libraries that scripts/build-windows-deps installs into one prefix
# (VARNEL_MINGW_PREFIX, from the environment or the command line). The C++ runtime stays a DLL: the Qt DLLs share it.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
if(NOT VARNEL_MINGW_PREFIX)
  set(VARNEL_MINGW_PREFIX "$ENV{VARNEL_MINGW_PREFIX}")
endif()
# try_compile projects run this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNEL_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH "${VARNEL_MINGW_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH "${VARNEL_MINGW_PREFIX}")
