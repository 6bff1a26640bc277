# The Debian release this tree is built on, read from /etc/os-release at
# configure time.  It names the release the package is for (the version
# suffix ~deb12 or ~deb13 and the changelog's distribution) and which fresh
# roots the package is tried on.  Both cache variables can be set by hand to
# package for another release's libraries.

cmake_host_system_information(RESULT os_id QUERY DISTRIB_ID)
cmake_host_system_information(RESULT os_version_id QUERY DISTRIB_VERSION_ID)
cmake_host_system_information(RESULT os_codename QUERY DISTRIB_VERSION_CODENAME)

set(default_release "")
if(os_id STREQUAL "debian" AND os_version_id MATCHES "^[0-9]+$")
    set(default_release "deb${os_version_id}")
endif()
set(KYMORA_DEBIAN_RELEASE "${default_release}" CACHE STRING
    "Debian release the package is built for, as its version suffix names it (deb12, deb13); empty for none")
set(KYMORA_DEBIAN_CODENAME "${os_codename}" CACHE STRING
    "Codename of that release (bookworm, trixie): the distribution in the package's changelog")
if(KYMORA_DEBIAN_RELEASE AND NOT KYMORA_DEBIAN_RELEASE MATCHES "^deb[0-9]+$")
    message(FATAL_ERROR "KYMORA_DEBIAN_RELEASE must read debNN, not '${KYMORA_DEBIAN_RELEASE}'")
endif()

# The package's version: the program's, then "~debNN", which sorts below the
# bare version and below the next release's suffix, so that the package of
# Debian 12 is upgraded by that of Debian 13.
set(KYMORA_PACKAGE_VERSION "${PROJECT_VERSION}")
if(KYMORA_DEBIAN_RELEASE)
    string(APPEND KYMORA_PACKAGE_VERSION "~${KYMORA_DEBIAN_RELEASE}")
endif()
set(KYMORA_CHANGELOG_DISTRIBUTION "${KYMORA_DEBIAN_CODENAME}")
if(NOT KYMORA_CHANGELOG_DISTRIBUTION)
    set(KYMORA_CHANGELOG_DISTRIBUTION "unstable")
endif()

# The fresh minimal roots the package is installed and played on, as
# "<Debian version>:<codename>": the host's own release and, from Debian 12,
# also Debian 13, which the package built on 12 must keep installing on.
set(KYMORA_FRESH_ROOTS "")
if(os_id STREQUAL "debian" AND os_version_id MATCHES "^[0-9]+$" AND os_codename)
    list(APPEND KYMORA_FRESH_ROOTS "${os_version_id}:${os_codename}")
    if(os_codename STREQUAL "bookworm")
        list(APPEND KYMORA_FRESH_ROOTS "13:trixie")
    endif()
endif()
