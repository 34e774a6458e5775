# The simulated meter on a real pseudo-terminal: through the program's port and exchange
# steps, as the metersim command, and against mbpoll. Reply pacing is measured with the real
# clock, so these run alone.
foreach(name sim_line_test sim_command_test sim_mbpoll_test)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE mm_sim mm_core mm_test_frames GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)
endforeach()
foreach(name sim_command_test sim_mbpoll_test)
    target_compile_definitions(${name} PRIVATE METERSIM_PATH="$<TARGET_FILE:metersim>")
    add_dependencies(${name} metersim)
endforeach()

# What the simulator adds for meterctl: several meters on a line, an echoing adapter.
mm_add_gtest(sim_multidrop_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_sim_test.cpp
    LIBS mm_sim mm_core LABELS e2e)
