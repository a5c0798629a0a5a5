# Helpers that keep every library and test executable built the same way.
#
# A library is one folder: every .cpp and .h directly in it belongs to it. Headers are included
# as "platform/core/variant.h", relative to src/.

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
        # Only whether each header compiles matters here: no debug information, no instrumentation.
        target_compile_options(${target}_headercheck PRIVATE -g0 -fno-sanitize=all)
    endif()
endfunction()

# kiv_add_library(<name> DIR <folder under src> [PUBLIC libs...] [PRIVATE libs...])
function(kiv_add_library name)
    cmake_parse_arguments(ARG "" "DIR" "PUBLIC;PRIVATE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    kiv_header_check(${name} ${ARG_DIR})
endfunction()

# kiv_add_test(<name> DIR <folder> LIBS <libs...> [GUI])
#
# One executable per folder. Its test suites are labelled by name: suites whose names begin with
# "Db" need the private PostgreSQL (label db), the others are unit tests, or gui tests when the
# executable is built with GUI (Qt's offscreen platform).
function(kiv_add_test name)
    cmake_parse_arguments(ARG "GUI" "DIR" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    add_executable(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} kiv_test_support_gui)
        set(plain_label gui)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} kiv_test_support)
        set(plain_label unit)
    endif()
    set(env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
    gtest_discover_tests(${name} TEST_FILTER "-Db*" DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS ${plain_label} ENVIRONMENT "${env}")
    gtest_discover_tests(${name} TEST_FILTER "Db*" DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS db ENVIRONMENT "${env}")
endfunction()

# kiv_add_bench(<name> SOURCES <files...> LIBS <libs...>): a Google Benchmark executable.
function(kiv_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
