# Every text the user can read, with English chosen.
mm_add_qtest(app_language_walk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_walk_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/CommandBench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)
