// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window on a fake line and a virtual clock, with helpers to build meter replies
// (the frames themselves come from the frame-bytes helpers).

#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <vector>

#include "app/MainWindowWiring.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/resource.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameText.h"
#include "tests/support/MeterLine.h"
#include "tests/support/ModalHelpers.h"

// The one window fixture of the tests: the main window on a fake line answered by a meter
// model, with a virtual clock and a script for its modal boxes.
struct MonitorBench {
    VirtualClock clock;
    FakeSerialBackend backend{clock};
    MeterModel meter;
    CMeterMonitorDlg window{backend, clock};
    ModalScript script;

    explicit MonitorBench(int baud = 9600, int parity = 0, int port = 1,
                          std::uint8_t meterAddress = 1)
        : meter(MeterIdentity{meterAddress, baud, parity}) {
        WireMainWindow(window);
        UseMeter(backend, &meter);
        window.m_nBaudRate = baud;
        window.m_nParity = parity;
        window.m_nCommPort = port;
    }

    // Opens the window's port and sets the address box as a user would.
    void Open(int address = 1) {
        window.OnInitDialog();
        SetAddressBox(QString::number(address));
        window.UpdateData(true);
    }

    void SetAddressBox(const QString& text) { window.SetDlgItemText(IDC_SLAVE_ADDR, text); }
    QString Text(int id) const { return window.GetDlgItemText(id); }
};

// 82 data bytes of a measurement block from register values.
inline std::vector<std::uint8_t> MeasurementData(const std::vector<std::uint16_t>& registers) {
    std::vector<std::uint8_t> data(82, 0);
    for (std::size_t r = 0; r < registers.size() && r < 41; ++r) {
        data[2 * r] = static_cast<std::uint8_t>(registers[r] >> 8);
        data[2 * r + 1] = static_cast<std::uint8_t>(registers[r] & 0xFF);
    }
    return data;
}

// 38 data bytes of a system-parameter block with the fields the window reads.
struct SysFields {
    std::uint8_t address = 1;
    std::uint8_t wiring = 0;
    std::uint8_t shown = 0;
    std::uint8_t exponent = 0;
    std::uint16_t pt = 1;
    std::uint16_t ct = 1;
    std::uint8_t accuracy = 0;
};

inline std::vector<std::uint8_t> SystemData(const SysFields& f) {
    std::vector<std::uint8_t> data(38, 0);
    data[1] = f.address;
    data[3] = f.wiring;
    data[11] = f.shown;
    data[13] = f.exponent;
    data[14] = static_cast<std::uint8_t>(f.pt >> 8);
    data[15] = static_cast<std::uint8_t>(f.pt & 0xFF);
    data[18] = static_cast<std::uint8_t>(f.ct >> 8);
    data[19] = static_cast<std::uint8_t>(f.ct & 0xFF);
    data[35] = f.accuracy;
    return data;
}
