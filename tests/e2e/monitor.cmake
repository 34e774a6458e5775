# The monitoring program against the simulated meter on a pty, with the real clock.
mm_add_qtest(monitor_e2e_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_e2e_test.cpp
    LIBS mm_app
    LABELS e2e)
# Reply timing is measured against the real clock: keep other load away.
set_tests_properties(monitor_e2e_test PROPERTIES RUN_SERIAL TRUE)

# The log file of a polling program killed at a random moment.
mm_add_qtest(monitor_log_e2e_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_log_e2e_test.cpp
    LIBS mm_app
    LABELS e2e)

# Every line fault against the window, and the meter's program restarted behind the same name.
mm_add_qtest(monitor_faults_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/monitor_faults_test.cpp
    LIBS mm_app
    LABELS e2e)
target_compile_definitions(monitor_faults_test PRIVATE METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(monitor_faults_test metersim)
set_tests_properties(monitor_faults_test PROPERTIES RUN_SERIAL TRUE)
