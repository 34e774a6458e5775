# meterctl's pure parts: the command line, what it writes, and its exchanges on the fake line.
mm_add_gtest(cli_options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_options_test.cpp
    LIBS mm_cli LABELS unit)
mm_add_gtest(cli_format_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_format_test.cpp
    LIBS mm_cli Qt6::Core LABELS unit)
mm_add_gtest(cli_session_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_session_test.cpp
    LIBS mm_cli mm_test_support LABELS unit)
mm_add_gtest(cli_watch_parts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_watch_parts_test.cpp
    LIBS mm_cli LABELS unit)
# The order of watch's rota of several meters, on a fake clock.
mm_add_gtest(cli_poll_rota_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_poll_rota_test.cpp
    LIBS mm_cli LABELS unit)
# The /metrics page of watch --listen, and the options of watch as a service.
mm_add_gtest(cli_metrics_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_metrics_test.cpp
    LIBS mm_cli LABELS unit)
# What the metrics server makes of a request head.
mm_add_gtest(cli_http_request_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_http_request_test.cpp
    LIBS mm_cli LABELS unit)
mm_add_gtest(cli_service_options_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_service_options_test.cpp LIBS mm_cli LABELS unit)
# check on the fake line: the median of its samples decides.
mm_add_gtest(cli_check_median_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_check_median_test.cpp
    LIBS mm_cli mm_test_support LABELS unit)
# The USB adapter behind a port, from a sysfs tree made by the test, and meterctl's words for it.
mm_add_gtest(cli_usb_adapter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/usb_adapter_test.cpp
    LIBS mm_cli LABELS unit)
