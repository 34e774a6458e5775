# The settings commands with a gateway's address for a port, on the fake line.
mm_add_qtest(config_gateway_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_gateway_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/CommandBench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)
