# The commissioning report from the window's 记录 menu on the fake line answered by the meter
# model, the PDF read back with pdftotext, in Chinese and in English.
mm_add_qtest(monitor_report_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_report_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/MonitorBench.h
    LIBS mm_app mm_cli mm_test_support
    LABELS gui)
