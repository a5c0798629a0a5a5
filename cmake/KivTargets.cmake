# Helpers that keep every library and test executable built the same way.
#
# A library is one folder with the sub-folders it names (its groups): every .cpp and .h directly in
# them belongs to it, so that a folder nested deeper (data/forms) can be a library of its own.
# Headers are included as "platform/core/variant.h" or "data/datasets/tkivzeossplist.h", relative
# to src/.

# Precompiled headers: the Qt and standard headers nearly every file includes, compiled once for
# the libraries and the header check (kiv_pch_lib) and once, with GoogleTest, for the test
# executables (kiv_pch_exe: position-independent executables cannot use a library's set). Every
# other target reuses one of them. Project headers stay out, so that each header and source file
# still has to include what it uses from the project (and keeps its warnings: the set is compiled
# as a system header). Every target of a kind has the compile flags of its set's owner, except for
# the Qt module defines, which none of these headers looks at; -Winvalid-pch reports a set that
# cannot be used.
set(KIV_PCH_HEADERS
    <QByteArray> <QByteArrayView> <QChar> <QDateTime> <QHash> <QList> <QString> <QStringList>
    <QStringView>
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <initializer_list> <limits>
    <map> <memory> <optional> <set> <span> <string> <string_view> <type_traits>
    <unordered_map> <utility> <vector>)

function(kiv_pch_owner name kind)
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(kind STREQUAL EXECUTABLE)
        file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        add_executable(${name} ${source})
    else()
        file(CONFIGURE OUTPUT ${source} CONTENT "// Owner of a precompiled header set.\n")
        add_library(${name} OBJECT ${source})
    endif()
    target_link_libraries(${name} PRIVATE Qt6::Core ${ARGN})
    # The set's checksum is written beside it, for the compiler cache (see the top-level list).
    if(CMAKE_CXX_COMPILER_LAUNCHER)
        set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
            "${CMAKE_SOURCE_DIR}/cmake/pch-launcher.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
endfunction()

# Called once from the top-level list, after the global compile options are set.
function(kiv_add_precompiled_headers)
    if(NOT KIV_PCH)
        return()
    endif()
    kiv_pch_owner(kiv_pch_lib LIBRARY)
    target_precompile_headers(kiv_pch_lib PRIVATE ${KIV_PCH_HEADERS})
    if(KIV_BUILD_TESTS)
        kiv_pch_owner(kiv_pch_exe EXECUTABLE GTest::gtest)
        target_precompile_headers(kiv_pch_exe PRIVATE ${KIV_PCH_HEADERS} <gtest/gtest.h>)
    endif()
endfunction()

function(kiv_use_pch target owner)
    if(KIV_PCH AND TARGET ${owner})
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()

# kiv_unity_sources(<target> <sources...>)
#
# Adds the sources to the target, compiled together: KIV_UNITY_BATCH_SIZE files at most per
# translation unit (KIV_TEST_UNITY_BATCH_SIZE for a test executable), in units of nearly equal size. Most of what a unit costs is the same for any
# number of files (loading the precompiled headers, the templates and inline functions every file
# uses), so a library of small files builds several times faster. The units include the files by a
# path relative to themselves, so that the cache serves a clone in another folder. Names at file
# scope (anonymous namespaces, static functions) must be unique within a folder.
function(kiv_unity_sources name)
    get_target_property(type ${name} TYPE)
    if(type STREQUAL EXECUTABLE)
        set(batch ${KIV_TEST_UNITY_BATCH_SIZE})
    else()
        set(batch ${KIV_UNITY_BATCH_SIZE})
    endif()
    set(sources)
    foreach(source IN LISTS ARGN)
        # A file that includes its own moc output stays a unit of its own: the moc step scans only
        # the target's own sources.
        file(STRINGS ${source} moc_includes REGEX "^#include \"[^\"]*\\.moc\"")
        if(moc_includes)
            target_sources(${name} PRIVATE ${source})
        else()
            list(APPEND sources ${source})
        endif()
    endforeach()
    list(LENGTH sources count)
    if(NOT KIV_UNITY OR count LESS 2)
        target_sources(${name} PRIVATE ${sources})
        return()
    endif()
    math(EXPR unit_count "(${count} + ${batch} - 1) / ${batch}")
    set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${name})
    set(units)
    math(EXPR last "${unit_count} - 1")
    foreach(unit RANGE ${last})
        # Files [count * unit / unit_count, count * (unit + 1) / unit_count).
        math(EXPR first "${count} * ${unit} / ${unit_count}")
        math(EXPR end "${count} * (${unit} + 1) / ${unit_count} - 1")
        set(content)
        foreach(index RANGE ${first} ${end})
            list(GET sources ${index} source)
            file(RELATIVE_PATH rel ${unity_dir} ${source})
            string(APPEND content "#include \"${rel}\"\n")
        endforeach()
        set(file ${unity_dir}/unit_${unit}.cpp)
        file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
        list(APPEND units ${file})
    endforeach()
    target_sources(${name} PRIVATE ${units})
    # A unit includes its files, so GCC would take a class that a file defines with a member of an
    # anonymous-namespace type for one defined in a header (the header check still warns about
    # real headers).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# kiv_library_files(<out> <extension> <folders...>): the files with the extension directly in the
# folders (relative to the current source folder).
function(kiv_library_files out extension)
    set(patterns)
    foreach(folder IN LISTS ARGN)
        list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.${extension})
    endforeach()
    file(GLOB files CONFIGURE_DEPENDS ${patterns})
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# Whether a header of ours reaches a Qt header through its includes (memoised per configure run).
# Such a header is checked over the precompiled headers: parsing Qt again costs more than loading
# them. A header that reaches none is checked without, since loading them costs more than the
# header itself (both measured per header; see docs/decisions.md).
function(_kiv_header_reaches_qt rel out)
    get_property(known GLOBAL PROPERTY KIV_REACHES_QT_${rel} SET)
    if(known)
        get_property(answer GLOBAL PROPERTY KIV_REACHES_QT_${rel})
        set(${out} ${answer} PARENT_SCOPE)
        return()
    endif()
    # Marked first, so that an include cycle ends.
    set_property(GLOBAL PROPERTY KIV_REACHES_QT_${rel} OFF)
    set(answer OFF)
    set(path ${CMAKE_SOURCE_DIR}/src/${rel})
    if(EXISTS ${path})
        file(STRINGS ${path} includes REGEX "^#include [<\"]")
        foreach(line IN LISTS includes)
            if(line MATCHES "^#include <Q")
                set(answer ON)
                break()
            elseif(line MATCHES "^#include \"([^\"]+)\"")
                _kiv_header_reaches_qt(${CMAKE_MATCH_1} reached)
                if(reached)
                    set(answer ON)
                    break()
                endif()
            endif()
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY KIV_REACHES_QT_${rel} ${answer})
    set(${out} ${answer} PARENT_SCOPE)
endfunction()

# The project header a header opens with: its first line after "#pragma once", blank lines and
# comments, when that line includes a header of ours (empty otherwise).
function(_kiv_header_opening_include path out)
    set(${out} "" PARENT_SCOPE)
    file(STRINGS ${path} lines)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line STREQUAL "#pragma once" OR line MATCHES "^//")
            continue()
        endif()
        if(line MATCHES "^#include \"([^\"]+)\"")
            set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
        endif()
        return()
    endforeach()
endfunction()

# Every public header compiles on its own: one object per header, cached like any other compile.
# A header that another header of the same library opens with is compiled first in that one's
# unit, with the same flags and precompiled set, exactly as in a unit of its own: it needs none.
function(kiv_header_check target)
    if(NOT KIV_HEADER_CHECK)
        return()
    endif()
    kiv_library_files(headers h ${ARGN})
    set(rels)
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${header})
        list(APPEND rels ${rel})
    endforeach()
    foreach(rel IN LISTS rels)
        _kiv_header_opening_include(${CMAKE_SOURCE_DIR}/src/${rel} first)
        set(first_of_${rel} "")
        if(first IN_LIST rels)
            # Over the set only if the opener is too: a header without Qt keeps its own check.
            _kiv_header_reaches_qt(${rel} opener_reaches_qt)
            _kiv_header_reaches_qt(${first} first_reaches_qt)
            if(opener_reaches_qt STREQUAL first_reaches_qt)
                set(first_of_${rel} ${first})
            endif()
        endif()
    endforeach()
    set(opened)
    foreach(rel IN LISTS rels)
        set(first ${first_of_${rel}})
        if(NOT first)
            continue()
        endif()
        # Headers that open with each other in a ring are all checked.
        set(walk ${first})
        set(ring OFF)
        foreach(step IN LISTS rels)
            if(walk STREQUAL rel)
                set(ring ON)
            endif()
            if(ring OR NOT walk)
                break()
            endif()
            set(walk ${first_of_${walk}})
        endforeach()
        if(NOT ring)
            list(APPEND opened ${first})
        endif()
    endforeach()
    set(sources)
    foreach(rel IN LISTS rels)
        if(rel IN_LIST opened)
            continue()
        endif()
        string(MAKE_C_IDENTIFIER ${rel} id)
        set(out ${CMAKE_BINARY_DIR}/headercheck/${target}/${id}.cpp)
        file(CONFIGURE OUTPUT ${out} CONTENT "#include \"${rel}\"\n")
        list(APPEND sources ${out})
        _kiv_header_reaches_qt(${rel} reaches_qt)
        if(NOT reaches_qt)
            set_source_files_properties(${out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    if(sources)
        add_library(${target}_headercheck OBJECT ${sources})
        target_link_libraries(${target}_headercheck PRIVATE ${target})
        # Only whether each header compiles matters here: no debug information.
        target_compile_options(${target}_headercheck PRIVATE -g0)
        kiv_use_pch(${target}_headercheck kiv_pch_lib)
    endif()
endfunction()

# kiv_add_library(<name> DIR <folder under src> [GROUPS <sub-folders...>] [PUBLIC libs...]
#                 [PRIVATE libs...])
function(kiv_add_library name)
    cmake_parse_arguments(ARG "" "DIR" "GROUPS;PUBLIC;PRIVATE" ${ARGN})
    set(folders ${ARG_DIR})
    foreach(group IN LISTS ARG_GROUPS)
        if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/${group})
            message(FATAL_ERROR "${name}: no folder ${ARG_DIR}/${group}")
        endif()
        list(APPEND folders ${ARG_DIR}/${group})
    endforeach()
    kiv_library_files(sources cpp ${folders})
    kiv_library_files(headers h ${folders})
    if(KIV_SHARED_LIBS)
        add_library(${name} SHARED ${headers})
        # No <name>_EXPORTS definition: the units' command lines stay those of the static build,
        # so that either build reuses the other's cached objects (they are position-independent
        # in both, as Qt asks).
        set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    else()
        add_library(${name} STATIC ${headers})
    endif()
    kiv_unity_sources(${name} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    kiv_use_pch(${name} kiv_pch_lib)
    kiv_header_check(${name} ${folders})
endfunction()

# kiv_add_test(<name> DIR <folder> LIBS <libs...> [GUI])
#
# One executable per folder. Its test suites are labelled by name: suites whose names begin with
# "Db" need the private PostgreSQL (label db), those whose names begin with "Reader" check produced
# files with real readers (label reader), the others are unit tests, or gui tests when the
# executable is built with GUI (Qt's offscreen platform). Each label is one CTest entry that runs
# the executable once for all its cases (cmake/KivTestEntries.cmake).
function(kiv_add_test name)
    cmake_parse_arguments(ARG "GUI" "DIR" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
    add_executable(${name} ${headers})
    kiv_unity_sources(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} kiv_test_support_gui)
        set(plain_label gui)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} kiv_test_support)
        set(plain_label unit)
    endif()
    kiv_use_pch(${name} kiv_pch_exe)
    set(env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
    set(entries ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake)
    file(GENERATE OUTPUT ${entries} CONTENT
"include(\"${CMAKE_SOURCE_DIR}/cmake/KivTestEntries.cmake\")
kiv_test_entries(\"${name}\" \"$<TARGET_FILE:${name}>\" \"${plain_label}\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.txt\" \"${env}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${entries})
endfunction()

# kiv_add_bench(<name> SOURCES <files...> LIBS <libs...>): a Google Benchmark executable.
function(kiv_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
