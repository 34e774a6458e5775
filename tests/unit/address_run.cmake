# The rules both faces follow when new meters get their addresses one after another.
mm_add_gtest(address_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_run_test.cpp
    LIBS mm_core LABELS unit)
