# cmake --install into a folder of the test's own: the manual pages and the bash completion.
add_test(NAME install_man_and_completion
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR}
        $<TARGET_FILE:meterctl> $<TARGET_FILE:metersim>)
set_tests_properties(install_man_and_completion PROPERTIES LABELS e2e TIMEOUT 120)
