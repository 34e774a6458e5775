# The journal of writes: its lines, the sync per line, failures said once, reading it back.
mm_add_gtest(core_journal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_test.cpp
    LIBS mm_core Qt6::Core LABELS unit)
