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

# The version shown to people, which differs in form from the numeric one.
set(KYMORA_DISPLAY_VERSION "1.01")

# The one help file the game opens from its Help menu.
set(KYMORA_HELP_FILE_NAME "Zedida.riz")
set(KYMORA_HELP_SOURCE "${PROJECT_SOURCE_DIR}/data/help/${KYMORA_HELP_FILE_NAME}")

# Where the help file is installed, and the same folder as seen from the
# installed executable, so that the program finds it wherever the whole
# installation is moved.
set(KYMORA_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/kymora")
file(RELATIVE_PATH KYMORA_DATA_DIR_FROM_BIN
    "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/kymora")

# The settings as the code sees them, for every target that shows or uses one.
add_library(kymora_build_settings INTERFACE)
target_compile_definitions(kymora_build_settings INTERFACE
    "KYMORA_AUTHOR=\"${KYMORA_AUTHOR}\""
    "KYMORA_EMAIL=\"${KYMORA_EMAIL}\""
    "KYMORA_WEBSITE=\"${KYMORA_WEBSITE}\""
    "KYMORA_DISPLAY_VERSION=\"${KYMORA_DISPLAY_VERSION}\""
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
