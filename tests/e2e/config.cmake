# Configuration commands against the simulator on a pseudo-terminal, in real time.
mm_add_qtest(config_e2e_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_e2e_test.cpp
    LIBS mm_app mm_test_support
    LABELS e2e)
