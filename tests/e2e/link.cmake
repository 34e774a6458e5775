# The termios backend and the communications control on a real pseudo-terminal.
mm_add_gtest(link_pty_test SOURCES e2e/link_pty_test.cpp LIBS mm_link mm_test_frames LABELS e2e)
# The same path against the simulated meter, real clock.
mm_add_gtest(link_sim_test SOURCES e2e/link_sim_test.cpp LIBS mm_sim LABELS e2e)
