# The texts of records: CSV fields, numbers, JSON, ISO 8601 times.
mm_add_gtest(format_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp LIBS mm_format
    LABELS unit)
