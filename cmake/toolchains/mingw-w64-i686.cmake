# Cross-compiles Sarvane for 32-bit Windows with Debian's mingw-w64 (the
# posix-threads compilers of g++-mingw-w64-i686-posix).
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
# i686 so that the 32-bit x86 numeric flags (SSE2, no x87) apply.
set(CMAKE_SYSTEM_PROCESSOR i686)

set(sarvane_mingw_triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${sarvane_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${sarvane_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${sarvane_mingw_triple}-windres)

# Headers, libraries and packages come from the mingw tree only, never from
# the Linux system; build programs are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${sarvane_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the threads library are linked in, so that the
# DLL and the programs need nothing beside them but Windows' own DLLs.
set(sarvane_mingw_static_runtime "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${sarvane_mingw_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${sarvane_mingw_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${sarvane_mingw_static_runtime}")
set(ZLIB_USE_STATIC_LIBS ON)

# Programs built here (tests, also during the discovery of test cases) run
# under Wine, in a prefix of the build directory's own.
find_program(SARVANE_WINE wine)
if(SARVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
