# Cross build for 64-bit Windows with Debian's MinGW-w64 (packages g++-mingw-w64-x86-64-posix or
# -win32): `cmake --preset mingw-cross`, or scripts/mingw-check.sh. The parts without Qt build
# (engine, COM-style runtime, regex layer, vantello-match); the window needs Qt 6 for MinGW,
# which Debian does not ship.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VANTELLO_MINGW_TRIPLE x86_64-w64-mingw32)

# The posix thread model first (std::thread and std::mutex through winpthreads), else win32
# (GCC 13 and later have std::mutex there too).
find_program(CMAKE_CXX_COMPILER NAMES ${VANTELLO_MINGW_TRIPLE}-g++-posix
                                      ${VANTELLO_MINGW_TRIPLE}-g++-win32
                                      ${VANTELLO_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${VANTELLO_MINGW_TRIPLE}-gcc-posix
                                    ${VANTELLO_MINGW_TRIPLE}-gcc-win32
                                    ${VANTELLO_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VANTELLO_MINGW_TRIPLE}-windres)

# Libraries and headers from the MinGW sysroot only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VANTELLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC cannot align the Windows x64 stack to 32 bytes, so an AVX2 value spilled to the stack
# with an aligned move could fault; the assembler writes every such move unaligned instead.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
# One .exe that runs without the MinGW runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
