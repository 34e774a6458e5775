# meterctl's write commands signalled while a write frame is on the wire, and killed.
add_executable(cli_stop_test ${CMAKE_CURRENT_LIST_DIR}/cli_stop_test.cpp)
target_link_libraries(cli_stop_test PRIVATE mm_sim mm_format Qt6::Core GTest::gtest
    GTest::gtest_main)
target_compile_definitions(cli_stop_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_stop_test meterctl)
gtest_discover_tests(cli_stop_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
