# Puts the site together in SITE_DIR: index.html made by BUNDLER (run with
# NODE) from the page's sources in SOURCE_DIR and the core's module in
# MODULE_DIR, with the core beside it named by its content
# (kymora.<hash>.wasm); the other files of SOURCE_DIR, HELP as help.html
# (made by HELP_PAGE) and ICON as kymora.svg.  The page's stylesheet and
# scripts are in index.html and not put beside it; help.css, the help
# document's, is.  In sw.js, @KYMORA_SITE_VERSION@ becomes VERSION and a
# hash over every other file of the site, so that any change to the site
# changes the worker, and @KYMORA_CORE_FILE@ the core's name; the text
# files and the core get .gz and .br forms beside them (PRECOMPRESS).

file(REMOVE_RECURSE "${SITE_DIR}")
file(MAKE_DIRECTORY "${SITE_DIR}")
# The bundler runs Debian's esbuild (ESBUILD).
execute_process(COMMAND "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs "ESBUILD=${ESBUILD}" "${NODE}" "${BUNDLER}"
                        "${SOURCE_DIR}" "${MODULE_DIR}" "${SITE_DIR}/index.html"
                RESULT_VARIABLE bundled)
if(NOT bundled EQUAL 0)
    message(FATAL_ERROR "Could not make the site's index.html (${bundled})")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(FILTER sources EXCLUDE REGEX "^index\\.html$|\\.js$|^style\\.css$")
foreach(file IN LISTS sources)
    cmake_path(GET file PARENT_PATH folder)
    file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${SITE_DIR}/${folder}")
endforeach()
# The help document is the desktop's, made a page for the page's player
# (help_page.mjs, run with NODE).
execute_process(COMMAND "${NODE}" "${HELP_PAGE}" "${HELP}" "${SITE_DIR}/help.html" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "Could not make the site's help.html (${made})")
endif()
file(COPY_FILE "${ICON}" "${SITE_DIR}/kymora.svg")
file(GLOB core RELATIVE "${SITE_DIR}" "${SITE_DIR}/kymora.*.wasm")
list(LENGTH core cores)
if(NOT cores EQUAL 1)
    message(FATAL_ERROR "The bundler left ${cores} cores beside the page: ${core}")
endif()
set(KYMORA_CORE_FILE "${core}")

file(GLOB_RECURSE site_files RELATIVE "${SITE_DIR}" "${SITE_DIR}/*")
list(SORT site_files)
set(hashes "")
# Each file's SHA-256, for the service worker to check the release it keeps
# (the page by the address it is kept under, "./").
set(files_json "")
foreach(file IN LISTS site_files)
    file(SHA256 "${SITE_DIR}/${file}" hash)
    string(APPEND hashes "${file} ${hash}\n")
    set(key "${file}")
    if(file STREQUAL "index.html")
        set(key "./")
    endif()
    string(APPEND files_json "  \"${key}\": \"${hash}\",\n")
endforeach()
set(KYMORA_SITE_FILES "{\n${files_json}}")
string(SHA256 hash "${hashes}")
string(SUBSTRING "${hash}" 0 12 hash)
set(KYMORA_SITE_VERSION "${VERSION}-${hash}")
if(EXISTS "${SOURCE_DIR}/sw.js")
    configure_file("${SOURCE_DIR}/sw.js" "${SITE_DIR}/sw.js" @ONLY)
    # Minified with Debian's esbuild, as the page's scripts are.
    execute_process(COMMAND "${ESBUILD}" "${SITE_DIR}/sw.js" --minify --legal-comments=none --charset=utf8 --log-level=error
                            --allow-overwrite "--outfile=${SITE_DIR}/sw.js"
                    RESULT_VARIABLE minified)
    if(NOT minified EQUAL 0)
        message(FATAL_ERROR "Could not minify the site's sw.js (${minified})")
    endif()
endif()

# The text files, and the core, also precompressed (PRECOMPRESS, run with
# NODE), for hosts that send those forms.
set(packed "")
foreach(file IN ITEMS index.html ${KYMORA_CORE_FILE} help.html help.css sw.js manifest.webmanifest kymora.svg)
    if(EXISTS "${SITE_DIR}/${file}")
        list(APPEND packed "${SITE_DIR}/${file}")
    endif()
endforeach()
execute_process(COMMAND "${NODE}" "${PRECOMPRESS}" ${packed} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "Could not precompress the site's files (${made})")
endif()
