mm_add_gtest(config_core_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/meter_commands_test.cpp
    LIBS mm_meter mm_test_frames
    LABELS unit)
