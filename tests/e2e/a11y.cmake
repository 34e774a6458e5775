# The real program on its built-in meter, read through the accessibility bus while it polls: a
# D-Bus session and an X server of its own. Debian's python3 holds pyatspi; the test skips
# (77) when it or dbus-run-session is missing.
find_program(MM_XVFB_RUN xvfb-run)
find_program(MM_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(MM_SYSTEM_PYTHON python3)
set(MM_A11Y_SCRIPT ${PROJECT_SOURCE_DIR}/tests/a11y/read_while_polling.py)
if(NOT MM_SYSTEM_PYTHON)
    add_test(NAME a11y_read_while_polling COMMAND sh -c "echo 'SKIP: no python3'; exit 77")
elseif(MM_XVFB_RUN)
    add_test(NAME a11y_read_while_polling COMMAND ${MM_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
        ${MM_SYSTEM_PYTHON} ${MM_A11Y_SCRIPT} $<TARGET_FILE:metermonitor>)
else()
    add_test(NAME a11y_read_while_polling
        COMMAND ${MM_SYSTEM_PYTHON} ${MM_A11Y_SCRIPT} $<TARGET_FILE:metermonitor>)
endif()
set_tests_properties(a11y_read_while_polling PROPERTIES LABELS "e2e;a11y" TIMEOUT 300
    SKIP_RETURN_CODE 77)
