# Cross build for real-mode MS-DOS (2.0 or later, on a 386 or later) with
# Debian's clang and lld: 16-bit code, the small model, no C library. The
# program brings its own start-up code and run-time (platform/dos/), and
# libstdc++'s headers are used on their own, every template instantiated in
# the program. The result is build/dos/SCHEMAKR.EXE.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(SCHEMAKR_DOS ON)

find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
find_program(CMAKE_ASM_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_LINKER NAMES ld.lld-14 ld.lld REQUIRED)
find_program(CMAKE_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy REQUIRED)

# Nothing can be linked before the run-time is built.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The 32-bit side of libstdc++'s headers (lib32stdc++-12-dev) and glibc's
# (libc6-dev-i386), which the standard headers include for their types.
set(SCHEMAKR_DOS_GCC_VERSION 12 CACHE STRING "The libstdc++ whose headers the DOS build uses")
set(dos_header_dirs
  /usr/include/c++/${SCHEMAKR_DOS_GCC_VERSION}
  /usr/include/x86_64-linux-gnu/c++/${SCHEMAKR_DOS_GCC_VERSION}/32
  /usr/include/x86_64-linux-gnu
  /usr/include)
foreach(dir IN LISTS dos_header_dirs)
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "The DOS build needs ${dir} (Debian packages lib32stdc++-12-dev, libc6-dev-i386)")
  endif()
endforeach()
list(TRANSFORM dos_header_dirs PREPEND "-isystem " OUTPUT_VARIABLE dos_includes)
list(JOIN dos_includes " " dos_includes)

# No coprocessor instruction: a 386SX or 486SX often has no 387 beside it.
# Soft float turns any floating point into calls of a library the program
# does not have, so that such code fails to link instead of needing a 387.
set(dos_target "--target=i386-none-elf -m16 -march=i386 -msoft-float")
set(CMAKE_ASM_FLAGS_INIT "${dos_target}")
# The code has one segment of 64 KiB: it is built for size above all (-Oz
# holds about 8 KiB more than -Os).
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "Flags of the DOS program's build")
# _GNU_SOURCE as g++ sets it: glibc's headers then declare what libstdc++'s
# <cwchar> names.
set(CMAKE_CXX_FLAGS_INIT "${dos_target} -ffreestanding -fno-pic -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics \
-ffunction-sections -fdata-sections -D_GNU_SOURCE -nostdinc++ ${dos_includes} \
-include ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/prelude.h")

# ld.lld lays the executable out from the linker script; llvm-objcopy then
# writes the bytes of the file (see CMakeLists.txt).
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -T ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/schemakr.ld --no-check-sections --gc-sections <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
