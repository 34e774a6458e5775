# What watch sends a broker, without one: topics, payloads, the Home Assistant configs, the
# queue of an absent broker, the broker's URL, the credentials and the options.
mm_add_gtest(cli_mqtt_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_mqtt_test.cpp
    LIBS mm_cli mm_sim mm_test_frames Qt6::Core LABELS unit)
target_compile_definitions(cli_mqtt_test PRIVATE METERCTL_VERSION="${PROJECT_VERSION}")
# The publisher's thread at its end, against a broker's host that does not answer.
mm_add_gtest(cli_mqtt_thread_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_mqtt_thread_test.cpp
    LIBS mm_cli LABELS unit)
