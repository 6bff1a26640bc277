# What makes two builds of the same sources give the same bytes, wherever
# and whenever they run.  Included once, from KymoraSettings.cmake, before
# any target or install rule.
#
# The compiler writes source and build paths into debug information, into
# __FILE__ and, through both, into the build id that stays in a stripped
# program: each tree is written as a path relative to itself instead.
add_compile_options(
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

# Folders that installation and the packages make are open to all, not
# shaped by the umask of whoever builds; files get their modes from the
# install rules already.
set(KYMORA_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KYMORA_DIRECTORY_PERMISSIONS})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KYMORA_DIRECTORY_PERMISSIONS})
