# Start-up, the main window, polling and the address scan on the fake line and virtual clock.
foreach(name startup window polling views strip traffic port_list busy_port)
    mm_add_qtest(monitor_${name}_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_${name}_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/../support/MonitorBench.h
        LIBS mm_app mm_test_support
        LABELS gui
        # Each process gets a screen of its own: on a shared display another test's window
        # can take the activation, and with it the keyboard focus these tests check.
        ENV QT_QPA_PLATFORM=offscreen)
endforeach()

# Real X server, real input, real clock: responsiveness between back-to-back ticks, and the
# screenshot of the polling window. It gets an X server of its own, so that its clicks never
# land on a developer's desktop.
add_executable(monitor_xcb_test ${CMAKE_CURRENT_LIST_DIR}/monitor_xcb_test.cpp)
set_target_properties(monitor_xcb_test PROPERTIES AUTOMOC ON)
target_link_libraries(monitor_xcb_test PRIVATE mm_app mm_test_support Qt6::Test)
find_program(MM_XVFB_RUN xvfb-run)
if(MM_XVFB_RUN)
    add_test(NAME monitor_xcb_test COMMAND ${MM_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
        $<TARGET_FILE:monitor_xcb_test>)
else()
    add_test(NAME monitor_xcb_test COMMAND monitor_xcb_test)
endif()
set_tests_properties(monitor_xcb_test PROPERTIES LABELS "gui;xcb" TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "QT_QPA_PLATFORM=xcb")
