# What the main window tells about its line, without widgets: status, verdicts, traffic
# history, log rows and file, trend.
mm_add_gtest(monitor_line_status_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/line_status_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/traffic_history_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/log_trend_test.cpp
    LIBS mm_monitor
    LABELS unit)
# The texts of port errors.
mm_add_gtest(monitor_port_error_text_test SOURCES unit/port_error_text_test.cpp LIBS mm_monitor
    LABELS unit)
