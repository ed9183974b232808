# Cross-build for 32-bit Windows with mingw-w64. The -posix compilers carry std::mutex, which
# GoogleTest needs; everything links statically so Wine needs no mingw runtime DLLs.
# Targets marked TESSARIN_XP (the plug-in DLL and what it links, see cmake/xp-floor.cmake) are
# built for Windows XP SP3 instead of Windows 7.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    $<IF:$<BOOL:$<TARGET_PROPERTY:TESSARIN_XP>>,_WIN32_WINNT=0x0501,_WIN32_WINNT=0x0601>
    $<IF:$<BOOL:$<TARGET_PROPERTY:TESSARIN_XP>>,WINVER=0x0501,WINVER=0x0601>)
