# The About box and the help command with its viewer; included from this
# folder's CMakeLists.txt.
include(${PROJECT_SOURCE_DIR}/cmake/KymoraSettings.cmake)

add_library(kymora_about_help STATIC
    ${CMAKE_CURRENT_LIST_DIR}/about_kymora.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help_viewer.cpp)
target_include_directories(kymora_about_help PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(kymora_about_help PRIVATE
    "KYMORA_AUTHOR=\"${KYMORA_AUTHOR}\""
    "KYMORA_EMAIL=\"${KYMORA_EMAIL}\""
    "KYMORA_WEBSITE=\"${KYMORA_WEBSITE}\""
    "KYMORA_DATA_DIR_FROM_BIN=\"${KYMORA_DATA_DIR_FROM_BIN}\"")
target_link_libraries(kymora_about_help PUBLIC Qt6::Widgets PRIVATE kymora_warnings)
