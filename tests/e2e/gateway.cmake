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
