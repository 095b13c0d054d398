# Precompiled headers, for the builds that are made from scratch every time (the sanitizer builds
# of scripts/test.sh): most sources spend a third or more of their compile time reading the same
# Qt, C++ and GoogleTest headers. Off by default, so that the usual build still proves that every
# file includes what it uses.
option(SLIDEVANE_PRECOMPILED_HEADERS "Precompile the Qt, C++ and test headers most sources include" OFF)
if(SLIDEVANE_PRECOMPILED_HEADERS)
    # A precompiled header the compiler cannot use is read as text again: say so, it is slow.
    add_compile_options(-Winvalid-pch)
endif()

# What most of the program's sources include (the layers from platform up see Qt Widgets).
set(SLIDEVANE_PROGRAM_PCH
    <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <string>
    <thread> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QImage> <QString> <QStringList> <QTemporaryDir>
    <QApplication> <QComboBox> <QImageReader> <QLineEdit> <QProcess> <QPushButton>
    <QTreeWidget> <QWidget>)
# ... and the tests, GoogleTest besides.
set(SLIDEVANE_TESTS_PCH ${SLIDEVANE_PROGRAM_PCH} <gtest/gtest.h>)
# ... and the office engine, the UNO headers most of its calls go through besides.
set(SLIDEVANE_OFFICE_PCH ${SLIDEVANE_PROGRAM_PCH}
    <com/sun/star/uno/Reference.hxx> <com/sun/star/uno/Sequence.hxx> <com/sun/star/uno/Any.hxx>
    <com/sun/star/beans/XPropertySet.hpp> <com/sun/star/beans/PropertyValue.hpp>
    <com/sun/star/lang/XComponent.hpp> <com/sun/star/frame/XComponentLoader.hpp>)

# slidevane_precompiled_headers(<kind> <target>...)
#
# <kind> is PROGRAM or TESTS. The first target given for a kind precompiles its headers; the
# others use that one's, so each kind is compiled once. The compiler takes them only where every
# macro they were compiled with is defined alike, and no macro they test is defined otherwise:
# a target with macros of its own (a shared library's export macro, the UNO settings) takes a
# copy of its own (slidevane_own_precompiled_headers).
function(slidevane_precompiled_headers kind)
    if(NOT SLIDEVANE_PRECOMPILED_HEADERS)
        return()
    endif()
    get_property(owner GLOBAL PROPERTY SLIDEVANE_PCH_OWNER_${kind})
    foreach(target ${ARGN})
        if(NOT owner)
            set(owner ${target})
            set_property(GLOBAL PROPERTY SLIDEVANE_PCH_OWNER_${kind} ${owner})
            target_precompile_headers(${target} PRIVATE ${SLIDEVANE_${kind}_PCH})
        else()
            target_precompile_headers(${target} REUSE_FROM ${owner})
        endif()
    endforeach()
endfunction()

# slidevane_own_precompiled_headers(<kind> <target>): <target> compiles the headers of <kind>
# (PROGRAM, TESTS or OFFICE) for itself.
function(slidevane_own_precompiled_headers kind target)
    if(SLIDEVANE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${SLIDEVANE_${kind}_PCH})
    endif()
endfunction()

if(SLIDEVANE_PRECOMPILED_HEADERS)
    # The program's are compiled by a target of their own: a shared library's would carry the
    # library's export macro, and the compiler refuses them where that is not defined.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/precompiled/program.cpp
         CONTENT "// Only here to compile the program's precompiled headers.\n")
    add_library(slidevane_program_pch OBJECT ${CMAKE_BINARY_DIR}/precompiled/program.cpp)
    set_target_properties(slidevane_program_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(slidevane_program_pch PRIVATE Qt6::Widgets)
    slidevane_precompiled_headers(PROGRAM slidevane_program_pch)
endif()
