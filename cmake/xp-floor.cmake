# The plug-in DLL runs inside the messenger on Windows XP SP3 and later. The -posix toolchain
# links winpthread, which imports functions XP lacks (GetTickCount64), so the DLL and the
# libraries it links are compiled and linked by the win32-thread-model twin of the compiler
# and target XP's API level. Tests and tools keep the -posix toolchain.
set(TESSARIN_XP_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/win32-thread-model.sh)

# Builds TARGET for the XP floor (a library or the DLL itself).
function(tessarin_xp_target target)
    set_target_properties(${target} PROPERTIES
        TESSARIN_XP ON
        C_COMPILER_LAUNCHER ${TESSARIN_XP_LAUNCHER}
        CXX_COMPILER_LAUNCHER ${TESSARIN_XP_LAUNCHER}
        C_LINKER_LAUNCHER ${TESSARIN_XP_LAUNCHER}
        CXX_LINKER_LAUNCHER ${TESSARIN_XP_LAUNCHER})
endfunction()
