# The wiring check: its rules at their edges on readings made by hand (and the README's table
# of modes against checks), and every simulated wiring fault through them.
mm_add_gtest(wiring_rules_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiring_rules_test.cpp
    LIBS mm_meter
    LABELS unit)
target_compile_definitions(wiring_rules_test PRIVATE README_PATH="${PROJECT_SOURCE_DIR}/README.md")
mm_add_gtest(wiring_table_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/wiring_table_test.cpp
    LIBS mm_sim
    LABELS unit)
