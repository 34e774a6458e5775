mm_add_gtest(sim_model_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_model_test.cpp
    LIBS mm_sim mm_test_frames
    LABELS unit)
# The site set by hand and the writes the meter mishandles on purpose.
# Meters joining and leaving a running line.
foreach(name sim_site_test sim_write_faults_test sim_join_test)
    mm_add_gtest(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
        LIBS mm_sim mm_test_frames LABELS unit)
endforeach()
