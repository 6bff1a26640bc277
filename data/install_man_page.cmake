# Installs the manual page; run by `cmake --install` (see
# data/CMakeLists.txt).  The page names the help file by its installed path,
# which is known only now, from the prefix installed to.  Debian wants
# manual pages compressed to the maximum, without a time stamp.
#
# Set by the caller:
#   KYMORA_MAN_PAGE_IN        the page with the build's values filled in
#   KYMORA_MAN_WORK_DIR       a folder of the build tree to write the page in
#   KYMORA_MAN_DIR            where manual pages go, relative to the prefix
#   KYMORA_HELP_FILE_IN_PREFIX  the help file, relative to the prefix
#   KYMORA_GZIP               the gzip program

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/KymoraGzip.cmake")

set(KYMORA_INSTALLED_HELP_FILE "${CMAKE_INSTALL_PREFIX}/${KYMORA_HELP_FILE_IN_PREFIX}")
# One folder per destination, so that installs to different places never
# share a half-written page.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(dir "${KYMORA_MAN_WORK_DIR}/${destination}")
file(MAKE_DIRECTORY "${dir}")
configure_file("${KYMORA_MAN_PAGE_IN}" "${dir}/kymora.6" @ONLY)
kymora_gzip("${dir}/kymora.6" "${dir}/kymora.6.gz")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KYMORA_MAN_DIR}/man6" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${dir}/kymora.6.gz")
