# What makes two builds of the same sources give the same bytes, wherever
# and whenever they run.  Included once, from KymoraSettings.cmake, before
# any target or install rule.
#
# The compiler writes source and build paths into debug information, into
# __FILE__ and, through both, into the build id that stays in a stripped
# program: each tree is written as a path relative to itself instead.  A
# debugger then finds the sources from the top of the tree (or with gdb's
# `directory`); turn it off for a build that is only debugged.
option(KYMORA_RELATIVE_PATHS "Write source and build paths relative to their tree into the program" ON)
if(KYMORA_RELATIVE_PATHS)
    add_compile_options(
        "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()

# Folders that installation makes are open to all, not
# shaped by the umask of whoever builds; files get their modes from the
# install rules already.
set(KYMORA_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KYMORA_DIRECTORY_PERMISSIONS})

# Qt's resource compiler writes each file's modification time into the
# program; every resource gets the release day instead, so that a checkout
# made at another time compiles to the same bytes.
if(NOT EMSCRIPTEN)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${KYMORA_RELEASE_DATE}")
    # Days since 1970-01-01 of a proleptic Gregorian date.
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
        math(EXPR m "${m} + 9")
    else()
        math(EXPR m "${m} - 3")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR KYMORA_RELEASE_EPOCH "(${era} * 146097 + ${doe} - 719468) * 86400")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
        "${CMAKE_COMMAND} -E env QT_RCC_SOURCE_DATE_OVERRIDE=${KYMORA_RELEASE_EPOCH}")
endif()
