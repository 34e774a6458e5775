# The search for a meter: the order of the line settings and what each probe takes.
mm_add_gtest(line_sweep_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/line_sweep_test.cpp LIBS mm_core
    LABELS unit)
mm_add_gtest(journal_places_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_places_test.cpp
    LIBS mm_core LABELS unit)
