# meterctl --trace against the simulated meter, on its pseudo-terminal and through metersim's
# gateway in both framings.
add_executable(cli_trace_test ${CMAKE_CURRENT_LIST_DIR}/cli_trace_test.cpp)
target_link_libraries(cli_trace_test PRIVATE mm_sim mm_format GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_trace_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>"
    METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(cli_trace_test meterctl metersim)
gtest_discover_tests(cli_trace_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
