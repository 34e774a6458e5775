# meterctl report against the metersim command, both run as a shell runs them, the PDF read
# back with pdftotext.
mm_add_gtest(cli_report_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_report_test.cpp
    LIBS mm_words mm_core mm_meter LABELS e2e)
target_compile_definitions(cli_report_test PRIVATE
    METERCTL_PATH="$<TARGET_FILE:meterctl>" METERSIM_PATH="$<TARGET_FILE:metersim>")
add_dependencies(cli_report_test meterctl metersim)
