# Gateways on the network: port names, the MBAP conversion and the Modbus TCP client's rules.
mm_add_gtest(link_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_network_test.cpp
    LIBS mm_core mm_test_frames LABELS unit)
