# Every exchange of the main window with the meter, call by call on a logging fake line.
# It needs no display, and off the shared one its many message boxes take the focus from no
# other test's window.
mm_add_qtest(exchange_table_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_table_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/config_bench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV "QT_QPA_PLATFORM=offscreen")
