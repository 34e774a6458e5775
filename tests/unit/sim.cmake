mm_add_gtest(sim_model_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_model_test.cpp
    LIBS mm_sim mm_test_frames
    LABELS unit)
