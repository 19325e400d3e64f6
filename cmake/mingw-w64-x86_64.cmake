# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the
# "posix" thread model, which std::thread and GoogleTest need). The program
# and the tests are linked statically, so that they need nothing but the
# system's own DLLs, and the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${mingw_triplet}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_triplet}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into every executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine runs 64-bit programs through wine64.
find_program(SCHEMAKR_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(SCHEMAKR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCHEMAKR_WINE})
endif()
