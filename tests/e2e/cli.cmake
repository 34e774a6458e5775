# meterctl against the simulated meter on a pseudo-terminal, run as a shell runs it.
foreach(name cli_meterctl_test cli_diagnose_test cli_meters_test cli_factory_init_test
    cli_busy_port_test)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE mm_sim GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
    add_dependencies(${name} meterctl)
endforeach()
gtest_discover_tests(cli_meterctl_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
gtest_discover_tests(cli_meters_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
gtest_discover_tests(cli_factory_init_test DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS e2e TIMEOUT 180)
gtest_discover_tests(cli_busy_port_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
# The slow-reply row measures the meter's latency with the real clock: no other load.
gtest_discover_tests(cli_diagnose_test DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 180)

# read --format json and the main window on the same meter state.
mm_add_qtest(cli_read_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_read_window_test.cpp
    LIBS mm_app mm_test_support
    LABELS e2e)
target_compile_definitions(cli_read_window_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_read_window_test meterctl)

# watch --listen read by promtool and a Prometheus server (each skipped when not installed).
add_executable(cli_prometheus_test ${CMAKE_CURRENT_LIST_DIR}/cli_prometheus_test.cpp)
target_link_libraries(cli_prometheus_test PRIVATE mm_sim mm_format GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_prometheus_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_prometheus_test meterctl)
gtest_discover_tests(cli_prometheus_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
# watch --listen against clients that misbehave: bodies, idle and slow connections, pipelining,
# bad lengths and garbage.
add_executable(cli_metrics_abuse_test ${CMAKE_CURRENT_LIST_DIR}/cli_metrics_abuse_test.cpp)
target_link_libraries(cli_metrics_abuse_test PRIVATE mm_sim Threads::Threads GTest::gtest
    GTest::gtest_main)
target_compile_definitions(cli_metrics_abuse_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_metrics_abuse_test meterctl)
gtest_discover_tests(cli_metrics_abuse_test DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS e2e TIMEOUT 180)
