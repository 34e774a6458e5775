# What the simulator adds for meterctl: several meters on a line, an echoing adapter.
mm_add_gtest(cli_sim_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_sim_test.cpp
    LIBS mm_sim mm_core LABELS e2e)
