# meterctl as a service: what cmake --install puts in place, checked by systemd-analyze.
add_test(NAME service_install_test
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/service_install_test
            -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/service_install_check.cmake)
set_tests_properties(service_install_test PROPERTIES LABELS e2e SKIP_REGULAR_EXPRESSION
    "SKIPPED: no systemd-analyze")
