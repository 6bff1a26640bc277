# A Debian package of the installed program: `cpack -G DEB` in the build
# folder.  Its dependencies are worked out from the shared libraries the
# program links against (dpkg-shlibdeps, from dpkg-dev).

set(CPACK_PACKAGE_NAME "kymora")
set(CPACK_PACKAGE_VENDOR "${KYMORA_AUTHOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: find the periods of hidden sine waves")
set(CPACK_PACKAGE_DESCRIPTION
    "Kymora hides between one and six sine waves, each with a secret period, and shows on an oscilloscope screen the difference between them and the waves that the player's settings describe. The player adjusts the settings until the trace lies flat.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kymora")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KYMORA_AUTHOR} <${KYMORA_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
if(KYMORA_WEBSITE MATCHES "^[a-zA-Z]+://")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KYMORA_WEBSITE}")
else()
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${KYMORA_WEBSITE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
