# Helpers that keep every library and test executable built the same way.
#
# A library is one folder: every .cpp and .h directly in it belongs to it. Headers are included
# as "platform/core/variant.h", relative to src/.

# Precompiled headers. Nearly every file parses the same hundred thousand lines of Qt and the
# standard library, so each kind of target reuses one precompiled set instead:
#   kiv_pch_headers  third-party headers only: the header check, which must still prove that each
#                    project header includes what it uses from the project;
#   kiv_pch_lib      those plus the project's hub headers: the libraries (position-independent);
#   kiv_pch_exe      the same plus GoogleTest, for the test executables (position-independent
#                    executables cannot use a library's set).
# Every target of a kind has the same compile flags as its set's owner, except for the Qt module
# defines, which none of these headers looks at; -Winvalid-pch reports a set that is not used.
set(KIV_PCH_THIRD_PARTY
    <QByteArray> <QByteArrayView> <QChar> <QDateTime> <QHash> <QList> <QString> <QStringList>
    <QStringView>
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <initializer_list> <limits>
    <map> <memory> <optional> <set> <span> <string> <string_view> <type_traits>
    <unordered_map> <utility> <vector>)
set(KIV_PCH_PROJECT
    [["platform/core/exceptions.h"]] [["platform/core/variant.h"]]
    [["platform/classes/tobject.h"]] [["platform/classes/tcomponent.h"]])

function(kiv_pch_owner name kind)
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(kind STREQUAL EXECUTABLE)
        file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        add_executable(${name} ${source})
    else()
        file(CONFIGURE OUTPUT ${source} CONTENT "// Owner of a precompiled header set.\n")
        add_library(${name} OBJECT ${source})
    endif()
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE Qt6::Core ${ARGN})
endfunction()

# Called once from the top-level list, after the global compile options are set.
function(kiv_add_precompiled_headers)
    if(NOT KIV_PCH)
        return()
    endif()
    if(KIV_HEADER_CHECK)
        kiv_pch_owner(kiv_pch_headers LIBRARY)
        target_precompile_headers(kiv_pch_headers PRIVATE ${KIV_PCH_THIRD_PARTY})
    endif()
    kiv_pch_owner(kiv_pch_lib LIBRARY)
    target_precompile_headers(kiv_pch_lib PRIVATE ${KIV_PCH_THIRD_PARTY} ${KIV_PCH_PROJECT})
    if(KIV_BUILD_TESTS)
        kiv_pch_owner(kiv_pch_exe EXECUTABLE GTest::gtest)
        target_precompile_headers(kiv_pch_exe
            PRIVATE ${KIV_PCH_THIRD_PARTY} ${KIV_PCH_PROJECT} <gtest/gtest.h>)
    endif()
endfunction()

function(kiv_use_pch target owner)
    if(KIV_PCH AND TARGET ${owner})
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()

function(kiv_header_check target dir)
    if(NOT KIV_HEADER_CHECK)
        return()
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    set(sources)
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${header})
        string(MAKE_C_IDENTIFIER ${rel} id)
        set(out ${CMAKE_BINARY_DIR}/headercheck/${target}/${id}.cpp)
        file(CONFIGURE OUTPUT ${out} CONTENT "#include \"${rel}\"\n")
        list(APPEND sources ${out})
    endforeach()
    if(sources)
        add_library(${target}_headercheck OBJECT ${sources})
        target_link_libraries(${target}_headercheck PRIVATE ${target})
        # Only whether each header compiles matters here: no debug information.
        target_compile_options(${target}_headercheck PRIVATE -g0)
        kiv_use_pch(${target}_headercheck kiv_pch_headers)
    endif()
endfunction()

# kiv_add_library(<name> DIR <folder under src> [PUBLIC libs...] [PRIVATE libs...])
function(kiv_add_library name)
    cmake_parse_arguments(ARG "" "DIR" "PUBLIC;PRIVATE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    kiv_use_pch(${name} kiv_pch_lib)
    kiv_header_check(${name} ${ARG_DIR})
endfunction()

# Sources of a test executable compiled together, a few files per translation unit: with the
# headers precompiled, what is left per unit is mostly code generated again for every file (test
# framework templates, inline functions). The units include the files by a path relative to
# themselves, so that the cache serves a clone in another folder. Names in anonymous namespaces
# must therefore be unique within a test folder.
function(kiv_unity_sources out name)
    set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${name})
    set(units)
    set(content)
    set(count 0)
    set(index 0)
    list(LENGTH ARGN total)
    foreach(source IN LISTS ARGN)
        file(RELATIVE_PATH rel ${unity_dir} ${source})
        string(APPEND content "#include \"${rel}\"\n")
        math(EXPR count "${count} + 1")
        math(EXPR total "${total} - 1")
        if(count EQUAL KIV_UNITY_BATCH_SIZE OR total EQUAL 0)
            set(unit ${unity_dir}/unit_${index}.cpp)
            file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
            list(APPEND units ${unit})
            set(content)
            set(count 0)
            math(EXPR index "${index} + 1")
        endif()
    endforeach()
    set(${out} ${units} PARENT_SCOPE)
endfunction()

# kiv_add_test(<name> DIR <folder> LIBS <libs...> [GUI])
#
# One executable per folder. Its test suites are labelled by name: suites whose names begin with
# "Db" need the private PostgreSQL (label db), the others are unit tests, or gui tests when the
# executable is built with GUI (Qt's offscreen platform). Each label is one CTest entry that runs
# the executable once for all its cases (cmake/KivTestEntries.cmake).
function(kiv_add_test name)
    cmake_parse_arguments(ARG "GUI" "DIR" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
    list(LENGTH sources count)
    if(KIV_UNITY_TESTS AND count GREATER 1)
        kiv_unity_sources(units ${name} ${sources})
        add_executable(${name} ${units} ${headers})
    else()
        add_executable(${name} ${sources} ${headers})
    endif()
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
