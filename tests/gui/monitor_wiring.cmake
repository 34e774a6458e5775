# The wiring check window on the fake line answered by the meter model and its wiring faults.
mm_add_qtest(monitor_wiring_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_wiring_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/MonitorBench.h
    LIBS mm_app mm_cli mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)
