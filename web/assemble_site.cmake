# Puts the site together in SITE_DIR: the files of SOURCE_DIR, kymora.js and
# kymora.wasm from MODULE_DIR, HELP as help.html and ICON as kymora.svg.  In
# sw.js, @KYMORA_SITE_VERSION@ becomes VERSION and a hash over every other
# file of the site, so that any change to the site changes the worker.

file(REMOVE_RECURSE "${SITE_DIR}")
file(MAKE_DIRECTORY "${SITE_DIR}")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(REMOVE_ITEM sources sw.js)
foreach(file IN LISTS sources)
    cmake_path(GET file PARENT_PATH folder)
    file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${SITE_DIR}/${folder}")
endforeach()
file(COPY "${MODULE_DIR}/kymora.js" "${MODULE_DIR}/kymora.wasm" DESTINATION "${SITE_DIR}")
file(COPY_FILE "${HELP}" "${SITE_DIR}/help.html")
file(COPY_FILE "${ICON}" "${SITE_DIR}/kymora.svg")

file(GLOB_RECURSE site_files RELATIVE "${SITE_DIR}" "${SITE_DIR}/*")
list(SORT site_files)
set(hashes "")
foreach(file IN LISTS site_files)
    file(SHA256 "${SITE_DIR}/${file}" hash)
    string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 hash "${hashes}")
string(SUBSTRING "${hash}" 0 12 hash)
set(KYMORA_SITE_VERSION "${VERSION}-${hash}")
if(EXISTS "${SOURCE_DIR}/sw.js")
    configure_file("${SOURCE_DIR}/sw.js" "${SITE_DIR}/sw.js" @ONLY)
endif()
