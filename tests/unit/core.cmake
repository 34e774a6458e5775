# The transaction call: failure reasons, fixed and framed exchanges, the observer, and the
# fixed waits at each rate.
mm_add_gtest(core_verdict_test SOURCES unit/core_verdict_test.cpp LIBS mm_core mm_test_frames
    LABELS unit)
mm_add_gtest(core_link_test SOURCES unit/core_link_test.cpp LIBS mm_core mm_test_support
    LABELS unit)
mm_add_gtest(core_wait_test SOURCES unit/core_wait_test.cpp LIBS mm_core LABELS unit)
