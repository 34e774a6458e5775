# The English translation file, the translations built into the program, and the command
# line in both languages.
mm_add_qtest(app_language_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp
    LIBS mm_app
    LABELS unit)
target_compile_definitions(app_language_test PRIVATE
    MM_TRANSLATION_FILE="${PROJECT_SOURCE_DIR}/res/metermonitor_en.ts")
