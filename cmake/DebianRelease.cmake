# The Debian release this tree is built on, read from /etc/os-release at
# configure time: which fresh roots the package checks try the package on.

cmake_host_system_information(RESULT os_id QUERY DISTRIB_ID)
cmake_host_system_information(RESULT os_version_id QUERY DISTRIB_VERSION_ID)
cmake_host_system_information(RESULT os_codename QUERY DISTRIB_VERSION_CODENAME)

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
