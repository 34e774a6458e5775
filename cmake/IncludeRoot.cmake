# Includes are written "folder/X.h" against the source root, but no target sees the source
# root: each library gets a folder of the build tree that holds one link, named after its own
# source folder and pointing at it, as its include root. "core/X.h" is then found exactly
# where mm_core is linked, and a folder used without being linked fails to build.
#
# mm_include_root(<target> <folder>): <folder> is relative to PROJECT_SOURCE_DIR and may be
# nested (tests/support); targets built from one folder share its root.
function(mm_include_root target folder)
    string(REPLACE "/" "_" name "${folder}")
    set(root "${CMAKE_BINARY_DIR}/include/${name}")
    set(link "${root}/${folder}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${root}")
    elseif(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE "${root}")
    else()
        target_include_directories(${target} PUBLIC "${root}")
    endif()
endfunction()
