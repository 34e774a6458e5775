# The report's parts that need no meter: certificate numbers and their sequence, one meter's
# writes, a panel's per-meter fields, the PDF's pages read back with pdftotext.
mm_add_gtest(report_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp
    LIBS mm_report mm_cli LABELS unit)
