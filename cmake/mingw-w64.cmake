# Cross-builds the Windows side (engine, shared code, Dravlin.dll and the programs that test them
# under Wine) with Debian's MinGW-w64 compilers: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
# DRAVLIN_MINGW_ARCH picks x86_64 (the default) or i686.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT DRAVLIN_MINGW_ARCH)
  set(DRAVLIN_MINGW_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${DRAVLIN_MINGW_ARCH})
set(triple ${DRAVLIN_MINGW_ARCH}-w64-mingw32)

# The posix flavour: std::thread and std::mutex, which the engine and the library use.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
