# Serial link and Modbus RTU: pure code and the exchange steps on the fake backend.
mm_add_gtest(link_frames_test SOURCES unit/frames_test.cpp LIBS mm_test_frames LABELS unit)
mm_add_gtest(link_reply_start_test SOURCES unit/reply_start_test.cpp LIBS mm_test_frames
    LABELS unit)
mm_add_gtest(link_character_time_test SOURCES unit/character_time_test.cpp LIBS mm_link
    LABELS unit)
mm_add_gtest(link_text_test SOURCES unit/link_text_test.cpp LIBS mm_link LABELS unit)
mm_add_gtest(link_exchange_test SOURCES unit/link_exchange_test.cpp LIBS mm_core mm_test_support
    LABELS unit)
mm_add_gtest(link_port_access_test SOURCES unit/port_access_test.cpp LIBS mm_link LABELS unit)
mm_add_gtest(link_port_holders_test SOURCES unit/port_holders_test.cpp LIBS mm_link LABELS unit)
