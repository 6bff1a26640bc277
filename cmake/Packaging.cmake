# A Debian package of the installed program: `cpack -G DEB` in the build
# folder.  Its dependencies are worked out from the shared libraries the
# program links against (dpkg-shlibdeps, from dpkg-dev).  CPack installs
# under /usr, which puts the program in /usr/games as Debian wants games.
# Below, the changelog and copyright file that every installation carries.

set(CPACK_PACKAGE_NAME "kymora")
set(CPACK_PACKAGE_VENDOR "${KYMORA_AUTHOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game: find the periods of hidden sine waves")
# The long description, as it stands in the package: lines within 80 columns,
# an empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [[
Kymora hides between one and six sine waves, each with a secret period, and
shows on an oscilloscope screen the difference between them and the waves
that the player's settings describe. The player adjusts the settings until
the trace lies flat.

Periods are whole numbers from 1 to 15 or, in High Fidelity mode, tenths
from 0.1 to 15.0.]])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kymora")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR "DEB")
# kymora_1.1.0.0~deb12_amd64.deb: the version names the release the package
# is for (see DebianRelease.cmake).
set(CPACK_DEBIAN_PACKAGE_VERSION "${KYMORA_PACKAGE_VERSION}")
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
# Added to what the libraries need: the face the window's layout is drawn for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's Wayland platform, for Debian 13's default desktop session; without it
# the game shows through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# --- Documents every installation carries ----------------------------------
#
# A changelog in the form of a native Debian package and the copyright in
# the machine-readable form, both made from the build settings and LICENSE;
# the changelog is compressed to the maximum without a time stamp, as Debian
# wants it.

set(KYMORA_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(KYMORA_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/kymora")
set(doc_build_dir "${PROJECT_BINARY_DIR}/doc")

# The release date as a changelog wants it: "Tue, 15 Dec 2026 00:00:00 +0000".
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${KYMORA_RELEASE_DATE}")
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR month_index "${month} - 1")
list(GET month_names ${month_index} month_name)
list(GET month_offsets ${month_index} month_offset)
set(weekday_year ${year})
if(month LESS 3)
    math(EXPR weekday_year "${year} - 1")
endif()
math(EXPR weekday "(${weekday_year} + ${weekday_year} / 4 - ${weekday_year} / 100 + ${weekday_year} / 400 + ${month_offset} + ${day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
list(GET weekday_names ${weekday} weekday_name)
string(SUBSTRING "${KYMORA_RELEASE_DATE}" 8 2 day_text)
set(KYMORA_CHANGELOG_DATE "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000")

configure_file("${PROJECT_SOURCE_DIR}/data/debian/changelog.in" "${doc_build_dir}/changelog" @ONLY)
kymora_gzip("${doc_build_dir}/changelog" "${doc_build_dir}/changelog.gz")

# The holder comes from LICENSE's own copyright line; the years run from the
# first release to this one.
set(KYMORA_COPYRIGHT_SINCE 2026)
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/LICENSE")
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n(.*)$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <holder>\"")
endif()
set(holder "${CMAKE_MATCH_1}")
set(terms "${CMAKE_MATCH_2}")
if(year GREATER KYMORA_COPYRIGHT_SINCE)
    set(KYMORA_COPYRIGHT "${KYMORA_COPYRIGHT_SINCE}-${year} ${holder}")
else()
    set(KYMORA_COPYRIGHT "${year} ${holder}")
endif()
# The licence's terms as a field's continuation lines: each indented by a
# space, an empty line written as " .".
string(STRIP "${terms}" terms)
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " KYMORA_LICENSE_TEXT " ${terms}")
configure_file("${PROJECT_SOURCE_DIR}/data/debian/copyright.in" "${doc_build_dir}/copyright" @ONLY)

install(FILES "${doc_build_dir}/changelog.gz" "${doc_build_dir}/copyright" DESTINATION "${KYMORA_DOC_DIR}")

include(CPack)
