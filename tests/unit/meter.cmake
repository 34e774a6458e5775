# The register map written out independently, against the decoder, the parser, the shared
# constants and the simulator.
mm_add_gtest(meter_map_test SOURCES unit/meter_map_test.cpp LIBS mm_sim mm_test_frames
    LABELS unit)
