# The program's own optional files, placed beside the executable: the pointer images and the
# "Samples" folder. The sample decks are kept as flat ODF source and converted to PowerPoint
# files by the office at build time, with a private profile in the build folder.

get_target_property(SLIDEVANE_PROGRAM_DIR slidevane RUNTIME_OUTPUT_DIRECTORY)
if(NOT SLIDEVANE_PROGRAM_DIR)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        set(SLIDEVANE_PROGRAM_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    else()
        set(SLIDEVANE_PROGRAM_DIR ${CMAKE_BINARY_DIR})
    endif()
endif()

set(SLIDEVANE_ASSET_OUTPUTS)

foreach(pointer HAND-M.CUR drag.ico)
    add_custom_command(
        OUTPUT ${SLIDEVANE_PROGRAM_DIR}/${pointer}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/pointers/${pointer}
                ${SLIDEVANE_PROGRAM_DIR}/${pointer}
        DEPENDS ${CMAKE_SOURCE_DIR}/assets/pointers/${pointer}
        COMMENT "Placing ${pointer} beside the program"
        VERBATIM)
    list(APPEND SLIDEVANE_ASSET_OUTPUTS ${SLIDEVANE_PROGRAM_DIR}/${pointer})
endforeach()

find_program(SLIDEVANE_SOFFICE soffice HINTS ${LIBREOFFICE_PROGRAM_DIR} /usr/lib/libreoffice/program)
if(NOT SLIDEVANE_SOFFICE)
    message(FATAL_ERROR "soffice not found: the sample decks are converted by the office "
                        "(package libreoffice-impress)")
endif()

file(GLOB SLIDEVANE_SAMPLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/samples/*.fodp)
set(SLIDEVANE_SAMPLES_DIR ${SLIDEVANE_PROGRAM_DIR}/Samples)
set(SLIDEVANE_SAMPLE_OUTPUTS)
foreach(source ${SLIDEVANE_SAMPLE_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    list(APPEND SLIDEVANE_SAMPLE_OUTPUTS ${SLIDEVANE_SAMPLES_DIR}/${name}.pptx)
endforeach()

# The office command line is the program's own (office_convert); the build's profile is its own.
add_executable(office_convert ${CMAKE_SOURCE_DIR}/tools/office_convert.cpp)
target_link_libraries(office_convert PRIVATE slidevane_platform)
slidevane_precompiled_headers(PROGRAM office_convert)
set(SLIDEVANE_ASSET_PROFILE ${CMAKE_BINARY_DIR}/asset-office-profile)
add_custom_command(
    OUTPUT ${SLIDEVANE_SAMPLE_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SLIDEVANE_SAMPLES_DIR}
    # A sanitizer build instruments the converter too; what Qt keeps until exit is no leak of ours.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:office_convert>
            ${SLIDEVANE_SOFFICE} ${SLIDEVANE_ASSET_PROFILE} "pptx:Impress MS PowerPoint 2007 XML"
            ${SLIDEVANE_SAMPLES_DIR} ${SLIDEVANE_SAMPLE_SOURCES}
    # The office reports success even for a file it could not read; a missing deck fails here.
    COMMAND ${CMAKE_COMMAND} -E md5sum ${SLIDEVANE_SAMPLE_OUTPUTS}
    DEPENDS ${SLIDEVANE_SAMPLE_SOURCES} office_convert
    COMMENT "Converting the sample decks with the office"
    VERBATIM)
list(APPEND SLIDEVANE_ASSET_OUTPUTS ${SLIDEVANE_SAMPLE_OUTPUTS})

add_custom_target(slidevane_assets ALL DEPENDS ${SLIDEVANE_ASSET_OUTPUTS})
add_dependencies(slidevane slidevane_assets)
# The window tests read the built program folder.
if(TARGET mainwindow_tests)
    add_dependencies(mainwindow_tests slidevane_assets)
endif()
