# meterctl scan against the simulated meter: commonest line settings first, --first, the
# progress on every address and Ctrl-C.
add_executable(cli_scan_test ${CMAKE_CURRENT_LIST_DIR}/cli_scan_test.cpp)
target_link_libraries(cli_scan_test PRIVATE mm_sim mm_core GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_scan_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_scan_test meterctl)
gtest_discover_tests(cli_scan_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
