# The window with its line on a thread: the order of clicks, commands, closing and message
# boxes against the ticks in flight, on the fake line paced in real time.
mm_add_qtest(monitor_line_thread_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_line_thread_test.cpp
    LIBS mm_app mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)
