# What the programs read back: JSON documents, ISO 8601 times; and frames as hex.
mm_add_gtest(format_reader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_reader_test.cpp
    LIBS mm_format LABELS unit)
