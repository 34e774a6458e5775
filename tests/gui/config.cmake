# Configuration commands and dialogs 131 and 146, on the fake line and virtual clock.
foreach(name frames commsettings metersettings slaveaddr maintenance find_meter journal
        assign)
    mm_add_qtest(config_${name}_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_${name}_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/../support/CommandBench.h
        LIBS mm_app mm_test_support
        LABELS gui
        # Each process gets a screen of its own: on a shared display another test's window
        # can take the activation, and with it the keyboard focus these tests check.
        ENV QT_QPA_PLATFORM=offscreen)
endforeach()

# Every exchange of the main window with the meter, call by call on a logging fake line: the
# polling tick, the probe and each command. It needs no display, and off the shared one its
# many message boxes take the focus from no other test's window.
mm_add_qtest(config_exchange_table_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_table_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/CommandBench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV "QT_QPA_PLATFORM=offscreen")
