# The About box and the help command with its viewer; included from this
# folder's CMakeLists.txt.

add_library(kymora_about_help STATIC
    ${CMAKE_CURRENT_LIST_DIR}/about_kymora.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help_viewer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_placement.cpp)
target_include_directories(kymora_about_help PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kymora_about_help PUBLIC Qt6::Widgets PRIVATE kymora_build_settings kymora_warnings)
