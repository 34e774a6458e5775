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

# 依次设置地址 on a real X server against the simulator, in both languages, with its picture.
add_executable(config_assign_xcb_test ${CMAKE_CURRENT_LIST_DIR}/config_assign_xcb_test.cpp)
set_target_properties(config_assign_xcb_test PROPERTIES AUTOMOC ON)
target_link_libraries(config_assign_xcb_test PRIVATE mm_app mm_test_support Qt6::Test)
find_program(MM_XVFB_RUN xvfb-run)
if(MM_XVFB_RUN)
    add_test(NAME config_assign_xcb_test COMMAND ${MM_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
        $<TARGET_FILE:config_assign_xcb_test>)
else()
    add_test(NAME config_assign_xcb_test COMMAND config_assign_xcb_test)
endif()
set_tests_properties(config_assign_xcb_test PROPERTIES LABELS "gui;xcb" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb")
