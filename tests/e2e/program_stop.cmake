# The programs as processes: metermonitor ended by a signal, each program under a file size
# limit, meterctl without its reader. The test runs the window itself (as a child of its own)
# through metermonitor's main.
add_executable(program_stop_test ${CMAKE_CURRENT_LIST_DIR}/program_stop_test.cpp)
target_link_libraries(program_stop_test PRIVATE mm_app GTest::gtest)
target_compile_definitions(program_stop_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>"
    METERMONITOR_PATH="$<TARGET_FILE:metermonitor>")
add_dependencies(program_stop_test meterctl metermonitor)
gtest_discover_tests(program_stop_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 300)
