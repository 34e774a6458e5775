# Gateways on the network: port names, the MBAP conversion and the Modbus TCP client's rules.
mm_add_gtest(link_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_network_test.cpp
    LIBS mm_core mm_test_frames LABELS unit)
# A gateway spoken to in the other framing.
mm_add_gtest(link_framing_mix_up_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/framing_mix_up_test.cpp
    LIBS mm_link LABELS unit)
