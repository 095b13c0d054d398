# slidevane_library(<target> <folder> SOURCES ... LINKS ...)
#
# One library per folder of src/. Its headers are reachable only as "<folder>/..." through an
# include root of its own that holds nothing but that folder, and a target sees the roots of the
# targets it links, so an include of a folder further up the dependency order fails to build.
function(slidevane_library target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINKS")
    list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/${folder}/)
    add_library(${target} SHARED ${arg_SOURCES})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
endfunction()
