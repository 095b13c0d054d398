# The office engine drives LibreOffice over UNO. Debian's SDK ships only the core UNO headers,
# so the headers of the office API are generated from the office's type libraries at build time.

set(LIBREOFFICE_PROGRAM_DIR "/usr/lib/libreoffice/program" CACHE PATH "LibreOffice program folder")
set(LIBREOFFICE_SDK_DIR "/usr/lib/libreoffice/sdk" CACHE PATH "LibreOffice SDK folder")
set(LIBREOFFICE_INCLUDE_DIR "/usr/include/libreoffice" CACHE PATH "LibreOffice UNO headers")

find_program(LIBREOFFICE_CPPUMAKER cppumaker HINTS ${LIBREOFFICE_SDK_DIR}/bin NO_DEFAULT_PATH)
if(NOT LIBREOFFICE_CPPUMAKER)
    message(FATAL_ERROR "cppumaker not found in ${LIBREOFFICE_SDK_DIR}/bin (package libreoffice-dev)")
endif()
set(LIBREOFFICE_TYPES_RDB ${LIBREOFFICE_PROGRAM_DIR}/types.rdb)
set(LIBREOFFICE_OFFAPI_RDB ${LIBREOFFICE_PROGRAM_DIR}/types/offapi.rdb)

set(UNO_GENERATED_DIR ${CMAKE_BINARY_DIR}/uno-headers)
set(UNO_GENERATED_STAMP ${UNO_GENERATED_DIR}/.stamp)
add_custom_command(
    OUTPUT ${UNO_GENERATED_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${UNO_GENERATED_DIR}
    COMMAND ${LIBREOFFICE_CPPUMAKER} -Gc -O ${UNO_GENERATED_DIR} ${LIBREOFFICE_TYPES_RDB}
            ${LIBREOFFICE_OFFAPI_RDB}
    COMMAND ${CMAKE_COMMAND} -E touch ${UNO_GENERATED_STAMP}
    DEPENDS ${LIBREOFFICE_TYPES_RDB} ${LIBREOFFICE_OFFAPI_RDB}
    COMMENT "Generating the UNO headers of the office API"
    VERBATIM)
add_custom_target(uno_headers DEPENDS ${UNO_GENERATED_STAMP})

set(SLIDEVANE_OFFICE_SOURCES
    character_fonts.cpp character_fonts.h
    child_input.cpp child_input.h
    compound_file.cpp compound_file.h
    deck_state.cpp deck_state.h
    drawn_slide.cpp drawn_slide.h
    encrypted_powerpoint.cpp encrypted_powerpoint.h
    refused_deck.cpp refused_deck.h
    font_match.cpp font_match.h
    font_replacements.cpp font_replacements.h
    load_ahead_queue.cpp load_ahead_queue.h
    office_application.cpp office_application.h
    deck_share.cpp deck_share.h
    office_closes.cpp office_closes.h
    office_connection.cpp office_connection.h
    office_document.cpp office_document.h
    office_end.cpp office_end.h
    office_engine.cpp office_engine.h
    office_give_way.cpp office_give_way.h
    office_interaction_handler.cpp office_interaction_handler.h
    office_keeper.cpp office_keeper.h
    office_launch.cpp office_launch.h
    office_memory.cpp office_memory.h
    office_module.cpp
    office_pipes.cpp office_pipes.h
    office_pool.cpp office_pool.h
    office_pool_memory.cpp office_pool_memory.h
    office_prefetch.cpp office_prefetch.h
    office_presentation.cpp office_presentation.h
    office_process.cpp office_process.h
    office_profiles.cpp office_profiles.h
    office_profile_hardening.cpp office_profile_hardening.h
    office_sandbox.cpp office_sandbox.h
    office_scheduler.cpp office_scheduler.h
    office_settings.cpp office_settings.h
    office_slot.cpp office_slot.h
    office_starter.cpp office_starter.h
    office_tunables.h
    office_warm_up.cpp office_warm_up.h
    office_watchdog.cpp office_watchdog.h
    presentation_host.h
    pptx_symbol_fonts.cpp pptx_symbol_fonts.h
    proc_file.cpp proc_file.h
    running_offices.cpp running_offices.h
    scheduler_offices.h
    slide_drawing.cpp slide_drawing.h
    slide_facts.cpp slide_facts.h
    symbol_codes.cpp symbol_codes.h
    symbol_families.cpp symbol_families.h
    symbol_text.cpp symbol_text.h
    text_paragraphs.cpp text_paragraphs.h
    uno_names.h
    uno_values.cpp uno_values.h
    zip_parts.cpp zip_parts.h)
list(TRANSFORM SLIDEVANE_OFFICE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/platform/office/)
# A shared library: the program loads it at run time (so a machine without LibreOffice gets the
# program's own message instead of a loader error), the tests link it. It sits in the platform
# layer and sees only common and platform.
add_library(slidevane_office SHARED ${SLIDEVANE_OFFICE_SOURCES})
add_dependencies(slidevane_office uno_headers)
target_link_libraries(slidevane_office PUBLIC slidevane_platform)
# Its UNO settings keep it from sharing the program's precompiled headers (where asked for).
slidevane_own_precompiled_headers(OFFICE slidevane_office)

# The UNO settings apply to the office sources only; the rest of the program never sees them.
# The generated and SDK headers are not ours to fix, hence -isystem.
target_compile_definitions(slidevane_office PRIVATE LINUX UNX GCC CPPU_ENV=gcc3
    SLIDEVANE_OFFICE_PROGRAM_DIR="${LIBREOFFICE_PROGRAM_DIR}")
target_include_directories(slidevane_office SYSTEM PRIVATE ${UNO_GENERATED_DIR}
    ${LIBREOFFICE_INCLUDE_DIR})
target_link_directories(slidevane_office PRIVATE ${LIBREOFFICE_SDK_DIR}/lib)
target_link_libraries(slidevane_office PRIVATE uno_cppuhelpergcc3 uno_cppu uno_salhelpergcc3 uno_sal)
# The office draws slides as TIFF (see slide_drawing.cpp); libtiff reads them.
find_package(TIFF REQUIRED)
target_link_libraries(slidevane_office PRIVATE TIFF::TIFF)
# What a deck's fonts are drawn with is fontconfig's choice, as it is the office's.
find_package(Fontconfig REQUIRED)
target_link_libraries(slidevane_office PRIVATE Fontconfig::Fontconfig)
# PowerPoint decks are zip archives: a few of their parts are read before the office loads them.
find_package(ZLIB REQUIRED)
target_link_libraries(slidevane_office PRIVATE ZLIB::ZLIB)
# The UNO libraries live in the office's program folder.
set_target_properties(slidevane_office PROPERTIES BUILD_RPATH "${LIBREOFFICE_PROGRAM_DIR}")
if(SLIDEVANE_SANITIZE_ADDRESS)
    # The UNO bridge builds its proxies' virtual tables at run time, which the vptr check
    # cannot tell from a broken object.
    target_compile_options(slidevane_office PRIVATE -fno-sanitize=vptr)
endif()
