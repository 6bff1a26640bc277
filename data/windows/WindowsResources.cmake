# The program's Windows resources, made one way for the Windows build and
# for the desktop build's checks of them: the icon (the two 16-colour
# drawings of data/icons/ and the SVG rendered with librsvg's rsvg-convert
# at every size Windows asks for, in 32-bit colour), and the resource
# script with the icon and the version record.
#
#   kymora_windows_resources(<folder> <target>)
# makes <folder>/kymora.ico and <folder>/kymora.rc, and <target>, which
# depends on both.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KYMORA_RSVG_CONVERT rsvg-convert REQUIRED)

# The 32-bit sizes: 100 % to 400 % of the small and large icons, and the
# 256 px image of Explorer's large views.
set(KYMORA_ICON_SIZES 16 20 24 32 40 48 64 256)

function(kymora_windows_resources dir target)
    set(icons "${PROJECT_SOURCE_DIR}/data/icons")
    set(script "${PROJECT_SOURCE_DIR}/data/windows/make_icon.py")
    set(images "${icons}/kymora-32.xpm" "${icons}/kymora-16.xpm")
    set(render "")
    foreach(size IN LISTS KYMORA_ICON_SIZES)
        set(png "${dir}/icon-${size}.png")
        list(APPEND render COMMAND "${KYMORA_RSVG_CONVERT}" --width=${size} --height=${size} --format=png
            --output "${png}" "${icons}/kymora.svg")
        list(APPEND images "${png}")
    endforeach()
    add_custom_command(OUTPUT "${dir}/kymora.ico"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        ${render}
        COMMAND Python3::Interpreter "${script}" "${dir}/kymora.ico" ${images}
        DEPENDS "${script}" "${icons}/kymora-32.xpm" "${icons}/kymora-16.xpm" "${icons}/kymora.svg"
        COMMENT "Making the Windows icon"
        VERBATIM)

    # The version record: the program's description, and the licence's
    # copyright line as it stands.
    file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" copyright REGEX "^Copyright " LIMIT_COUNT 1)
    if(NOT copyright)
        message(FATAL_ERROR "LICENSE has no copyright line for the version record")
    endif()
    string(REPLACE "\"" "\"\"" KYMORA_COPYRIGHT_RC "${copyright}")
    string(REPLACE "\"" "\"\"" KYMORA_COMPANY_NAME_RC "${KYMORA_COMPANY_NAME}")
    configure_file("${PROJECT_SOURCE_DIR}/data/windows/kymora.rc.in" "${dir}/kymora.rc" @ONLY)
    add_custom_target(${target} ALL DEPENDS "${dir}/kymora.ico" "${dir}/kymora.rc")
endfunction()
