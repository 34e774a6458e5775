# The transaction call: failure reasons, fixed and framed exchanges, the observer, and the
# fixed waits at each rate.
mm_add_gtest(core_verdict_test SOURCES unit/core_verdict_test.cpp LIBS mm_core mm_test_frames
    LABELS unit)
mm_add_gtest(core_link_test SOURCES unit/core_link_test.cpp LIBS mm_core mm_test_support
    LABELS unit)
mm_add_gtest(core_framed_test SOURCES unit/core_framed_test.cpp LIBS mm_core mm_test_support
    LABELS unit)
mm_add_gtest(core_wait_test SOURCES unit/core_wait_test.cpp LIBS mm_core LABELS unit)
# The records of a poll: the reason keys, and the window's log row against meterctl's watch
# record of the same replies.
mm_add_gtest(core_poll_record_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/poll_record_test.cpp
    LIBS mm_monitor mm_cli mm_sim mm_test_frames Qt6::Core LABELS unit)
# Files written whole or not at all, and small files read without waiting.
mm_add_gtest(core_whole_file_test SOURCES unit/core_whole_file_test.cpp LIBS mm_core
    LABELS unit)
