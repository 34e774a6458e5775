# Gateways on the network, on 127.0.0.1 only: the backends against a server the test plays;
# meterctl, mbpoll and socat against metersim --tcp; the window polling through a gateway
# that is killed and started again.
mm_add_gtest(link_tcp_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_tcp_test.cpp
    LIBS mm_core mm_test_frames LABELS e2e)
add_executable(cli_gateway_test ${CMAKE_CURRENT_LIST_DIR}/cli_gateway_test.cpp)
target_link_libraries(cli_gateway_test PRIVATE mm_sim GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_gateway_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>"
    METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(cli_gateway_test meterctl metersim)
gtest_discover_tests(cli_gateway_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)

mm_add_qtest(monitor_gateway_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_gateway_test.cpp
    LIBS mm_app
    LABELS e2e)
target_compile_definitions(monitor_gateway_test PRIVATE METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(monitor_gateway_test metersim)
# Ticks on the real clock: keep other load away.
set_tests_properties(monitor_gateway_test PROPERTIES RUN_SERIAL TRUE)

# meterctl receiving replies cut up by the line, through gateways that close after each reply,
# and on a line a killed client left behind: metersim as its own process.
add_executable(cli_receive_test ${CMAKE_CURRENT_LIST_DIR}/cli_receive_test.cpp)
target_link_libraries(cli_receive_test PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_receive_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>"
    METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(cli_receive_test meterctl metersim)
gtest_discover_tests(cli_receive_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)

# meterctl scan through metersim's gateways, in process: addresses only, exceptions 10 and 11.
add_executable(cli_scan_gateway_test ${CMAKE_CURRENT_LIST_DIR}/cli_scan_gateway_test.cpp)
target_link_libraries(cli_scan_gateway_test PRIVATE mm_sim GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_scan_gateway_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_scan_gateway_test meterctl)
gtest_discover_tests(cli_scan_gateway_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
