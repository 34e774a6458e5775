# meterctl's journal of writes and apply against the simulated meter, run as a shell runs
# them; the journal goes to a folder of each test's own.
foreach(name cli_journal_test cli_apply_test)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE mm_sim mm_core mm_format Qt6::Core GTest::gtest
        GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>")
    add_dependencies(${name} meterctl)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)
endforeach()

# assign against the metersim command, whose meters join and leave the line.
add_executable(cli_assign_test ${CMAKE_CURRENT_LIST_DIR}/cli_assign_test.cpp)
target_link_libraries(cli_assign_test PRIVATE mm_sim Qt6::Core GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_assign_test PRIVATE METERCTL_PATH="$<TARGET_FILE:meterctl>"
    METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(cli_assign_test meterctl metersim)
gtest_discover_tests(cli_assign_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 240)
