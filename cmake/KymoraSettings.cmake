# Build settings shared by the program, the About box, the help file, the
# desktop files and the packages.  Included once, from the top of the tree.

set(KYMORA_AUTHOR "the Kymora team" CACHE STRING
    "Author's name shown in the About box and the package metadata")
set(KYMORA_EMAIL "kymora@example.org" CACHE STRING
    "E-mail address for comments and bug reports, shown in the About box")
set(KYMORA_WEBSITE "www.example.org" CACHE STRING
    "Web address shown in the About box")
set(KYMORA_COMPANY_NAME "the Kymora developers" CACHE STRING
    "CompanyName of the Windows version record")
set(KYMORA_APP_ID "org.example.Kymora" CACHE STRING
    "Reverse-DNS application id: names the desktop entry, metainfo and icons")

# The version shown to people, which differs in form from the numeric one,
# and the day this version is released (YYYY-MM-DD), which the metainfo, the
# package changelog and the manual page carry.
set(KYMORA_DISPLAY_VERSION "1.01")
set(KYMORA_RELEASE_DATE "2026-12-15")
if(NOT KYMORA_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "KYMORA_RELEASE_DATE must read YYYY-MM-DD, not '${KYMORA_RELEASE_DATE}'")
endif()

# The one help file the game opens from its Help menu.
set(KYMORA_HELP_FILE_NAME "Zedida.riz")
set(KYMORA_HELP_SOURCE "${PROJECT_SOURCE_DIR}/data/help/${KYMORA_HELP_FILE_NAME}")

# Kymora installs as a game: the program in the games folder beside bin
# (/usr/games for a package, /usr/local/games for a local install) and its
# help file in share/games/kymora.
set(KYMORA_INSTALL_GAMES_DIR "games" CACHE PATH
    "Folder the program is installed in, relative to the install prefix")
set(KYMORA_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/games/kymora")

# The data folder as seen from the installed executable, so that the program
# finds its help file wherever the whole installation is moved.  Only the
# relation between the two folders is compiled in, never the prefix: one
# build serves `cmake --install` under any prefix and the package under /usr.
cmake_path(ABSOLUTE_PATH KYMORA_INSTALL_GAMES_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    OUTPUT_VARIABLE games_dir_full)
cmake_path(ABSOLUTE_PATH KYMORA_INSTALL_DATA_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    OUTPUT_VARIABLE data_dir_full)
file(RELATIVE_PATH KYMORA_DATA_DIR_FROM_BIN "${games_dir_full}" "${data_dir_full}")

# Builds that give the same bytes in any folder, at any time.
include(${CMAKE_CURRENT_LIST_DIR}/Reproducible.cmake)

# The Debian release the package is for.
include(${CMAKE_CURRENT_LIST_DIR}/DebianRelease.cmake)

# Compresses the manual page.
find_program(KYMORA_GZIP gzip REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/KymoraGzip.cmake)

# The settings as the code sees them, for every target that shows or uses one.
add_library(kymora_build_settings INTERFACE)
target_compile_definitions(kymora_build_settings INTERFACE
    "KYMORA_AUTHOR=\"${KYMORA_AUTHOR}\""
    "KYMORA_EMAIL=\"${KYMORA_EMAIL}\""
    "KYMORA_WEBSITE=\"${KYMORA_WEBSITE}\""
    "KYMORA_DISPLAY_VERSION=\"${KYMORA_DISPLAY_VERSION}\""
    "KYMORA_APP_ID=\"${KYMORA_APP_ID}\""
    "KYMORA_DATA_DIR_FROM_BIN=\"${KYMORA_DATA_DIR_FROM_BIN}\"")

# Keeps a copy of the help file beside the executable of `target`, where a
# program run from the build tree finds it.
function(kymora_copy_help_next_to target)
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
        get_target_property(dir ${target} BINARY_DIR)
    endif()
    set(out "${dir}/${KYMORA_HELP_FILE_NAME}")
    add_custom_command(OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KYMORA_HELP_SOURCE}" "${out}"
        DEPENDS "${KYMORA_HELP_SOURCE}"
        COMMENT "Copying the help file beside ${target}"
        VERBATIM)
    add_custom_target(${target}_help_file DEPENDS "${out}")
    add_dependencies(${target} ${target}_help_file)
endfunction()
