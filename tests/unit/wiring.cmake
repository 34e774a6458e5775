# The wiring check: its rules at their edges on readings made by hand, the sites an engineer
# meets built from their phasors in both wiring families, the checks of each mode against the
# manual's table, every simulated wiring fault through the rules (named by the words library's
# keys); and the median of several readings it may take.
foreach(name wiring_rules_test wiring_sites_test median_reading_test)
    mm_add_gtest(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS mm_meter mm_words LABELS unit)
endforeach()
mm_add_gtest(wiring_modes_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiring_modes_test.cpp
    LIBS mm_meter mm_words
    LABELS unit)
target_compile_definitions(wiring_modes_test PRIVATE WIRING_MANUAL_PATH="${PROJECT_SOURCE_DIR}/docs/wiring-check.md")
mm_add_gtest(wiring_table_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiring_table_test.cpp
    LIBS mm_sim mm_words
    LABELS unit)
