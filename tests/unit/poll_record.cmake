# The records of a poll: the reason keys, and the window's log row against meterctl's watch
# record of the same replies.
mm_add_gtest(poll_record_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/poll_record_test.cpp
    LIBS mm_monitor mm_cli mm_sim mm_test_frames Qt6::Core LABELS unit)
