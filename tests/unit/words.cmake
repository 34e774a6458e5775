# The tables of the words library, read without an application object: every failure reason's
# key round-trips and is unique, its words are there in both languages and its Prometheus label
# on the /metrics page; every kind of the other tables has its words in both languages.
mm_add_gtest(words_tables_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/words_tables_test.cpp
    LIBS mm_words mm_cli LABELS unit)
