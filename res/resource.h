// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Resource numbers of the dialogs and their controls. Numbers repeat across dialogs, as
// control ids do; each dialog looks its controls up through its own table below, and every
// widget carries the constant's name as its objectName.

#include <cstddef>

// Ties a control number to the name it is looked up by. The name points at a string literal, which
// lives for the whole program, so entries can be copied freely and nothing has to be released.
struct ControlName {
    int id;
    const char* name;
};

// A header that defines IDOK or IDCANCEL as macros, as the Windows headers do, must not come
// before this one: the declaration would expand to constexpr int 1 = 1 and fail to compile.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Dialog numbers and the icon number are not controls, so they have no row in the tables below.
constexpr int IDD_METERMONITOR_DIALOG = 102;
constexpr int IDD_COMM_SETTINGS = 130;
constexpr int IDD_METER_SETTINGS = 131;
constexpr int IDD_SLAVE_ADDRESS = 146;
constexpr int IDR_MAINFRAME = 161;  // the program icon

// Dialog 102, the main window.
constexpr int IDC_VOLT_SUM = 1000;
constexpr int IDC_VOLT_A = 1001;
constexpr int IDC_VOLT_B = 1002;
constexpr int IDC_VOLT_C = 1003;
constexpr int IDC_COMM_SETTINGS = 1004;
constexpr int IDC_METER_SETTINGS = 1006;
constexpr int IDC_CHANGE_ADDR = 1007;
constexpr int IDC_MSCOMM = 1008;
constexpr int IDC_ACCURACY = 1009;
constexpr int IDC_UNUSED_RADIO = 1010;
constexpr int IDC_CLEAR_ENERGY = 1011;
constexpr int IDC_TX_TRACE = 1021;
constexpr int IDC_RX_TRACE = 1022;
constexpr int IDC_LINEV_SUM = 1025;
// The line voltages run CA, AB, BC after the sum, not AB, BC, CA. Code that steps from
// IDC_LINEV_SUM must keep this order: 1025 + 1 is CA and 1025 + 2 is AB.
constexpr int IDC_LINEV_CA = 1026;
constexpr int IDC_LINEV_AB = 1027;
constexpr int IDC_LINEV_BC = 1028;
constexpr int IDC_CURR_SUM = 1029;
constexpr int IDC_CURR_A = 1030;
constexpr int IDC_CURR_B = 1031;
constexpr int IDC_CURR_C = 1032;
constexpr int IDC_P_SUM = 1033;
constexpr int IDC_P_A = 1034;
constexpr int IDC_P_B = 1035;
constexpr int IDC_P_C = 1036;
constexpr int IDC_Q_SUM = 1037;
constexpr int IDC_Q_A = 1038;
constexpr int IDC_Q_B = 1039;
constexpr int IDC_Q_C = 1040;
constexpr int IDC_S_SUM = 1041;
constexpr int IDC_S_A = 1042;
constexpr int IDC_S_B = 1043;
constexpr int IDC_S_C = 1044;
constexpr int IDC_PF_SUM = 1045;
constexpr int IDC_PF_A = 1046;
constexpr int IDC_PF_B = 1047;
constexpr int IDC_PF_C = 1048;
constexpr int IDC_FREQ = 1049;
constexpr int IDC_CURR_ZERO = 1050;
constexpr int IDC_EP_FWD = 1053;
constexpr int IDC_EP_REV = 1054;
constexpr int IDC_EQ_FWD = 1055;
constexpr int IDC_EQ_REV = 1056;
constexpr int IDC_PORT_SUMMARY = 1057;
constexpr int IDC_SLAVE_ADDR = 1061;
constexpr int IDC_SCAN = 1062;
constexpr int IDC_RUN = 1063;
constexpr int IDC_SYS_SUMMARY = 1064;
constexpr int IDC_VOLT_STATUS_1 = 1065;
// The voltage status numbers have a gap: 1065 is followed by 1072 and 1073, so they cannot be
// computed as a base plus an index. The current status numbers do run on: 1074 + 2 gives
// IDC_CURR_STATUS_2.
constexpr int IDC_VOLT_STATUS_2 = 1072;
constexpr int IDC_VOLT_STATUS_3 = 1073;
constexpr int IDC_CURR_STATUS_0 = 1074;
constexpr int IDC_CURR_STATUS_1 = 1075;
constexpr int IDC_CURR_STATUS_2 = 1076;
constexpr int IDC_CURR_STATUS_3 = 1077;
constexpr int IDC_REFRESH_URG = 1091;
constexpr int IDC_FACTORY_INIT = 1092;
constexpr int IDC_READ_SYSPARAMS = 1093;
constexpr int IDC_LAMP = 1113;
constexpr int IDC_TICKS = 1114;
constexpr int IDC_FAILED = 1115;
constexpr int IDC_FAILED_PCT = 1116;

// Dialog 130, communication settings.
constexpr int IDC_COMM_PORT = 1000;
// A bare number does not identify a control: 1009 is this button here, IDC_ACCURACY in the main
// window and IDC_WIRING_0 in the meter dialog. Use the number only together with its dialog.
constexpr int IDC_BAUD_1200 = 1009;
constexpr int IDC_BAUD_2400 = 1010;
constexpr int IDC_BAUD_4800 = 1011;
constexpr int IDC_BAUD_9600 = 1012;
constexpr int IDC_BAUD_19200 = 1013;
constexpr int IDC_PARITY_NONE = 1014;
constexpr int IDC_PARITY_ODD = 1015;
constexpr int IDC_PARITY_EVEN = 1016;

// Dialog 131, meter parameters.
constexpr int IDC_PT = 1000;
constexpr int IDC_CT = 1001;
// The wiring code is the id minus 1009, so id 1012 stands for code 3. The six numbers must stay
// consecutive for this to hold.
constexpr int IDC_WIRING_0 = 1009;  // codes 0..5 at 1009..1014
constexpr int IDC_WIRING_5 = 1014;

// Dialog 146, slave address.
constexpr int IDC_NEW_ADDR = 1000;

// The tables are one control a line; clang-format would spread each entry over three.
// clang-format off
#define MM_CONTROL(id) ControlName{id, #id}

// MM_CONTROL builds the number and the text from the same token, so renaming a constant changes
// both. The compiler does not notice a missing row: a control added above needs its own entry here
// to be found by name. Being inline, the table is one object shared by all sources that include
// the header.
inline constexpr ControlName kMainWindowControls[] = {
    MM_CONTROL(IDOK),
    MM_CONTROL(IDCANCEL),
    MM_CONTROL(IDC_VOLT_SUM),
    MM_CONTROL(IDC_VOLT_A),
    MM_CONTROL(IDC_VOLT_B),
    MM_CONTROL(IDC_VOLT_C),
    MM_CONTROL(IDC_COMM_SETTINGS),
    MM_CONTROL(IDC_METER_SETTINGS),
    MM_CONTROL(IDC_CHANGE_ADDR),
    MM_CONTROL(IDC_MSCOMM),
    MM_CONTROL(IDC_ACCURACY),
    MM_CONTROL(IDC_UNUSED_RADIO),
    MM_CONTROL(IDC_CLEAR_ENERGY),
    MM_CONTROL(IDC_TX_TRACE),
    MM_CONTROL(IDC_RX_TRACE),
    MM_CONTROL(IDC_LINEV_SUM),
    MM_CONTROL(IDC_LINEV_CA),
    MM_CONTROL(IDC_LINEV_AB),
    MM_CONTROL(IDC_LINEV_BC),
    MM_CONTROL(IDC_CURR_SUM),
    MM_CONTROL(IDC_CURR_A),
    MM_CONTROL(IDC_CURR_B),
    MM_CONTROL(IDC_CURR_C),
    MM_CONTROL(IDC_P_SUM),
    MM_CONTROL(IDC_P_A),
    MM_CONTROL(IDC_P_B),
    MM_CONTROL(IDC_P_C),
    MM_CONTROL(IDC_Q_SUM),
    MM_CONTROL(IDC_Q_A),
    MM_CONTROL(IDC_Q_B),
    MM_CONTROL(IDC_Q_C),
    MM_CONTROL(IDC_S_SUM),
    MM_CONTROL(IDC_S_A),
    MM_CONTROL(IDC_S_B),
    MM_CONTROL(IDC_S_C),
    MM_CONTROL(IDC_PF_SUM),
    MM_CONTROL(IDC_PF_A),
    MM_CONTROL(IDC_PF_B),
    MM_CONTROL(IDC_PF_C),
    MM_CONTROL(IDC_FREQ),
    MM_CONTROL(IDC_CURR_ZERO),
    MM_CONTROL(IDC_EP_FWD),
    MM_CONTROL(IDC_EP_REV),
    MM_CONTROL(IDC_EQ_FWD),
    MM_CONTROL(IDC_EQ_REV),
    MM_CONTROL(IDC_PORT_SUMMARY),
    MM_CONTROL(IDC_SLAVE_ADDR),
    MM_CONTROL(IDC_SCAN),
    MM_CONTROL(IDC_RUN),
    MM_CONTROL(IDC_SYS_SUMMARY),
    MM_CONTROL(IDC_VOLT_STATUS_1),
    MM_CONTROL(IDC_VOLT_STATUS_2),
    MM_CONTROL(IDC_VOLT_STATUS_3),
    MM_CONTROL(IDC_CURR_STATUS_0),
    MM_CONTROL(IDC_CURR_STATUS_1),
    MM_CONTROL(IDC_CURR_STATUS_2),
    MM_CONTROL(IDC_CURR_STATUS_3),
    MM_CONTROL(IDC_REFRESH_URG),
    MM_CONTROL(IDC_FACTORY_INIT),
    MM_CONTROL(IDC_READ_SYSPARAMS),
    MM_CONTROL(IDC_LAMP),
    MM_CONTROL(IDC_TICKS),
    MM_CONTROL(IDC_FAILED),
    MM_CONTROL(IDC_FAILED_PCT),
};

// IDOK and IDCANCEL are repeated in each table because a lookup sees just one dialog's rows.
inline constexpr ControlName kCommSettingsControls[] = {
    MM_CONTROL(IDOK),
    MM_CONTROL(IDCANCEL),
    MM_CONTROL(IDC_COMM_PORT),
    MM_CONTROL(IDC_BAUD_1200),
    MM_CONTROL(IDC_BAUD_2400),
    MM_CONTROL(IDC_BAUD_4800),
    MM_CONTROL(IDC_BAUD_9600),
    MM_CONTROL(IDC_BAUD_19200),
    MM_CONTROL(IDC_PARITY_NONE),
    MM_CONTROL(IDC_PARITY_ODD),
    MM_CONTROL(IDC_PARITY_EVEN),
};

// The wiring rows are written out because only the first and last of them have constants. Number
// and name must therefore be kept in step by hand: 1009 + 3 goes with the suffix 3.
inline constexpr ControlName kMeterSettingsControls[] = {
    MM_CONTROL(IDOK),
    MM_CONTROL(IDCANCEL),
    MM_CONTROL(IDC_PT),
    MM_CONTROL(IDC_CT),
    ControlName{1009, "IDC_WIRING_0"},
    ControlName{1010, "IDC_WIRING_1"},
    ControlName{1011, "IDC_WIRING_2"},
    ControlName{1012, "IDC_WIRING_3"},
    ControlName{1013, "IDC_WIRING_4"},
    ControlName{1014, "IDC_WIRING_5"},
};

// The 1000 in this table is IDC_NEW_ADDR; the same number heads the other dialogs' own controls
// under other names.
inline constexpr ControlName kSlaveAddressControls[] = {
    MM_CONTROL(IDOK),
    MM_CONTROL(IDCANCEL),
    MM_CONTROL(IDC_NEW_ADDR),
};
// clang-format on

#undef MM_CONTROL
