# meterctl check against the metersim command with its wiring faults, both run as a shell
# runs them.
mm_add_gtest(cli_check_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_check_test.cpp LABELS e2e)
target_compile_definitions(cli_check_test PRIVATE
    METERCTL_PATH="$<TARGET_FILE:meterctl>" METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(cli_check_test meterctl metersim)
