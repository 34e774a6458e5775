# The files named on meterctl's command line: the login, the configuration, the job, and the
# service's sample configuration.
mm_add_gtest(cli_named_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_named_files_test.cpp
    LIBS mm_cli LABELS unit)
target_compile_definitions(cli_named_files_test PRIVATE
    SAMPLE_CONFIG="${PROJECT_SOURCE_DIR}/dist/board1.conf.example")
