# watch --mqtt against a real mosquitto on a free loopback port and the simulated meter: every
# value of a poll, the discovery configs, a broker outage, the last will, credentials and TLS.
add_executable(cli_mqtt_broker_test ${CMAKE_CURRENT_LIST_DIR}/cli_mqtt_broker_test.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MM_TEST_MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
target_link_libraries(cli_mqtt_broker_test PRIVATE mm_sim PkgConfig::MM_TEST_MOSQUITTO Qt6::Core
    GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_mqtt_broker_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
add_dependencies(cli_mqtt_broker_test meterctl)
gtest_discover_tests(cli_mqtt_broker_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
