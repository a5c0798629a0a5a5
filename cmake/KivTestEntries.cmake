# Read by CTest for each test executable (kiv_add_test): one entry per label, each running all its
# cases in one process. The executable lists its cases once per build of it; suites whose names
# begin with "Db" make the db entry, those beginning with "Reader" (files checked by real readers)
# the reader entry, the others the unit (or gui) entry. Instantiated suites count
# by their own name ("Lists/DbDemoStatements" needs the database). A failing case is named in the
# entry's output, which ctest --output-on-failure shows.

set(KIV_DB_SUITES "Db*:*/Db*.*")
set(KIV_READER_SUITES "Reader*:*/Reader*.*")

function(kiv_test_entries name exe plain_label list_file env)
    if(NOT EXISTS "${exe}")
        # Fails when run, as a missing executable should.
        add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
        return()
    endif()
    if("${exe}" IS_NEWER_THAN "${list_file}")
        # List in the environment the cases run in (offscreen platform, sanitizer options).
        set(saved)
        foreach(item IN LISTS env)
            string(REGEX MATCH "^[^=]+" key "${item}")
            string(LENGTH "${key}" length)
            math(EXPR length "${length} + 1")
            string(SUBSTRING "${item}" ${length} -1 value)
            if(DEFINED ENV{${key}})
                list(APPEND saved "${key}" "$ENV{${key}}")
            else()
                list(APPEND saved "${key}" "")
            endif()
            set(ENV{${key}} "${value}")
        endforeach()
        # A generous limit: listing a sanitizer-built executable on a busy machine can take a while,
        # and a limit hit here only makes the entry below that runs everything.
        execute_process(COMMAND "${exe}" --gtest_list_tests TIMEOUT 600
                        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
        while(saved)
            list(POP_FRONT saved key value)
            set(ENV{${key}} "${value}")
        endwhile()
        if(NOT result EQUAL 0)
            # An entry that runs everything, so that the failure shows with the other results.
            add_test("${name}.${plain_label}" "${exe}")
            set_tests_properties("${name}.${plain_label}"
                                 PROPERTIES LABELS "${plain_label}" ENVIRONMENT "${env}")
            return()
        endif()
        file(WRITE "${list_file}" "${listing}")
    else()
        file(READ "${list_file}" listing)
    endif()

    # Suite lines start in the first column ("Suite." or "Prefix/Suite."); case lines are indented.
    string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" suites "${listing}")
    set(has_db FALSE)
    set(has_reader FALSE)
    set(has_plain FALSE)
    foreach(suite IN LISTS suites)
        string(STRIP "${suite}" suite)
        if(suite MATCHES "^([^/]*/)?Db")
            set(has_db TRUE)
        elseif(suite MATCHES "^([^/]*/)?Reader")
            set(has_reader TRUE)
        else()
            set(has_plain TRUE)
        endif()
    endforeach()
    if(has_plain)
        add_test("${name}.${plain_label}" "${exe}"
                 "--gtest_filter=-${KIV_DB_SUITES}:${KIV_READER_SUITES}")
        set_tests_properties("${name}.${plain_label}"
                             PROPERTIES LABELS "${plain_label}" ENVIRONMENT "${env}")
    endif()
    if(has_db)
        add_test("${name}.db" "${exe}" "--gtest_filter=${KIV_DB_SUITES}")
        set_tests_properties("${name}.db" PROPERTIES LABELS db ENVIRONMENT "${env}")
    endif()
    if(has_reader)
        add_test("${name}.reader" "${exe}" "--gtest_filter=${KIV_READER_SUITES}")
        set_tests_properties("${name}.reader" PROPERTIES LABELS reader ENVIRONMENT "${env}")
    endif()
endfunction()
