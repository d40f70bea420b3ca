# Included by the top-level CMakeLists.txt of the normal build when VEK_FUZZ_BUILD_DIR names a build
# with VEK_FUZZ=ON (./test makes one in build-fuzz): each fuzzer runs for VEK_FUZZ_SECONDS from
# its seed corpus, as a ctest test labelled fuzz. What a run finds new is kept in
# <build>/fuzz-corpus/<fuzzer> (so later runs start further on), a crashing input in
# <build>/fuzz-artifacts/, and the test fails.
set(VEK_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs as a ctest test")
foreach(name fuzz_graphql_response fuzz_record_from_json fuzz_workspaces_reader)
    set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${work} ${CMAKE_BINARY_DIR}/fuzz-artifacts)
    add_test(NAME ${name}
        COMMAND ${VEK_FUZZ_BUILD_DIR}/fuzz/${name}
            -max_total_time=${VEK_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-artifacts/${name}-
            ${work} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/fuzz/lsan.supp:print_suppressions=0")
endforeach()
