# Every text the user can read, with English chosen.
mm_add_qtest(app_language_walk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_walk_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/CommandBench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)

# The main window's place between runs, on a real X server of its own with a window manager.
add_executable(app_window_place_test ${CMAKE_CURRENT_LIST_DIR}/app_window_place_test.cpp)
set_target_properties(app_window_place_test PROPERTIES AUTOMOC ON)
target_link_libraries(app_window_place_test PRIVATE mm_app mm_test_support Qt6::Test)
find_program(MM_XVFB_RUN xvfb-run)
if(MM_XVFB_RUN)
    add_test(NAME app_window_place_test COMMAND ${MM_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
        $<TARGET_FILE:app_window_place_test>)
else()
    add_test(NAME app_window_place_test COMMAND app_window_place_test)
endif()
set_tests_properties(app_window_place_test PROPERTIES LABELS "gui;xcb" TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=xcb")

# The window's manuals name every item of its live menus, in their language.
mm_add_qtest(app_manual_menus_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/manual_menus_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../support/MonitorBench.h
    LIBS mm_app mm_test_support
    LABELS gui
    ENV QT_QPA_PLATFORM=offscreen)
target_compile_definitions(app_manual_menus_test PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
