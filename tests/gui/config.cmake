# Configuration commands and dialogs 131 and 146, on the fake line and virtual clock.
foreach(name frames commsettings metersettings slaveaddr maintenance)
    mm_add_qtest(config_${name}_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_${name}_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/config_bench.h
        LIBS mm_app mm_test_support
        LABELS gui
        # Each process gets a screen of its own: on a shared display another test's window
        # can take the activation, and with it the keyboard focus these tests check.
        ENV QT_QPA_PLATFORM=offscreen)
endforeach()

# Every text the user can read, with English chosen.
mm_add_qtest(language_walk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_walk_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/config_bench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)
