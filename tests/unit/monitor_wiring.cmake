# The wiring window's parts without widgets: the readings it keeps, where it opens.
mm_add_gtest(monitor_wiring_parts_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiring_window_parts_test.cpp
    LIBS mm_monitor
    LABELS unit)
