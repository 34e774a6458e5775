mm_add_gtest(monitor_core_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/decode_measurements_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/decode_alarm_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/decode_locale_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/system_params_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/polling_rules_test.cpp
    LIBS mm_core mm_meter mm_monitor mm_test_frames
    LABELS unit)
