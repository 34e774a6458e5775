# meterctl apply's job files: what a job takes, what it refuses and why, and the file
# apply --save writes.
mm_add_gtest(cli_job_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_job_test.cpp LIBS mm_cli
    LABELS unit)
