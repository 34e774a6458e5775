# --trace: each exchange the link reports, as a line and as a JSON object.
mm_add_gtest(cli_trace_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_trace_text_test.cpp
    LIBS mm_cli mm_test_frames LABELS unit)
