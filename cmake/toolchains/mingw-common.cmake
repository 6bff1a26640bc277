# Shared by the two mingw-w64 toolchain files: compilers, where the target's
# libraries are found, and how the test programs are run (under Wine).
set(CMAKE_C_COMPILER ${KYMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KYMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KYMORA_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KYMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under Wine; tests/win/wine_run.sh keeps them on the
# prefix and X server that the suite sets up (WINEPREFIX, DISPLAY).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tests/win/wine_run.sh)
