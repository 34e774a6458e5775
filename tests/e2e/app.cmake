# The command line is answered before any window system is needed: no display here.
add_test(NAME app_help_without_display
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $<TARGET_FILE:metermonitor> --help)
set_tests_properties(app_help_without_display PROPERTIES LABELS "e2e"
    PASS_REGULAR_EXPRESSION "--demo.*--port.*--baud.*--parity")
add_test(NAME app_version_without_display
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $<TARGET_FILE:metermonitor> --version)
set_tests_properties(app_version_without_display PROPERTIES LABELS "e2e"
    PASS_REGULAR_EXPRESSION "^metermonitor ${PROJECT_VERSION}")
# A bad option names the value and ends with status 2.
add_test(NAME app_bad_option_fails_without_display
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
        sh -c "\"$0\" --baud 7 2>&1; test $? -eq 2 && echo status-2" $<TARGET_FILE:metermonitor>)
set_tests_properties(app_bad_option_fails_without_display PROPERTIES LABELS "e2e"
    PASS_REGULAR_EXPRESSION "7.*status-2")
