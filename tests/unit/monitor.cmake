# What the main window tells about its line, without widgets: status, verdicts, traffic
# history, log rows and file, trend.
mm_add_gtest(monitor_line_status_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/line_status_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/traffic_history_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/frame_summary_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/trend_axis_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/view_placement_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/log_trend_test.cpp
    LIBS mm_monitor mm_test_frames
    LABELS unit)
# The texts of port errors.
mm_add_gtest(monitor_port_error_text_test SOURCES unit/port_error_text_test.cpp LIBS mm_monitor
    LABELS unit)
# The window's journal on its thread of its own, the lines the window makes of its writes,
# and the rows of the 调试记录 view.
mm_add_qtest(monitor_window_journal_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_journal_test.cpp
    LIBS mm_monitor
    LABELS unit
    ENV QT_QPA_PLATFORM=offscreen)
mm_add_gtest(monitor_journal_rows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_rows_test.cpp
    LIBS mm_monitor LABELS unit)
