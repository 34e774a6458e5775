# The register map written out independently, against the decoder, the parser, the shared
# constants and the simulator.
mm_add_gtest(meter_map_test SOURCES unit/meter_map_test.cpp LIBS mm_sim mm_test_frames
    LABELS unit)
# Decoding what the meter sends: measurements, alarms, the C locale of the numbers, the
# system parameters, the polling rules (and the window's words for what they yield).
mm_add_gtest(meter_decode_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/decode_measurements_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/decode_alarm_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/decode_locale_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/system_params_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/polling_rules_test.cpp
    LIBS mm_core mm_meter mm_monitor mm_test_frames
    LABELS unit)
# The write sequences of the configuration commands.
mm_add_gtest(meter_commands_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/meter_commands_test.cpp
    LIBS mm_meter mm_test_frames
    LABELS unit)
