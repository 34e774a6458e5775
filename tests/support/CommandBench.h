// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window on a fake line and a virtual clock, for driving the configuration
// commands, plus answers for the dialogs they open.

#include <QAbstractButton>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "monitor/CMeterMonitorDlg.h"
#include "res/resource.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameText.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/MonitorBench.h"

// Long enough that no real tick fires while a test runs, and unlike any start-up period,
// so a recomputed period would show.
constexpr int kBenchPollInterval = 3'600'000;
constexpr int kBenchScanInterval = 7'200'000;

// The window fixture, opened at address 1 with polling stopped and a scan running, ready for
// a command.
struct CommandBench : MonitorBench {
    explicit CommandBench(int baud = 9600, int parity = 0, int port = 1)
        : MonitorBench(baud, parity, port) {
        window.OnInitDialog();
        window.m_bySlaveAddr = 1;
        window.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
        window.m_nPollInterval = kBenchPollInterval;
        // An address scan in progress: no command may stop it.
        window.SetTimer(2, kBenchScanInterval);
        backend.ClearSent();
    }

    // The state every command leaves behind: polling restarted with the start-up period,
    // the scan still running as it was.
    void VerifyPollingResumed() const {
        QVERIFY(window.IsTimerActive(1));
        QCOMPARE(window.TimerInterval(1), window.m_nPollInterval);
        QVERIFY(window.IsTimerActive(2));
        QCOMPARE(window.TimerInterval(2), kBenchScanInterval);
    }

    // Bytes left over from some earlier exchange, waiting in the receive buffer.
    void SetStaleInput() { backend.Inject({0xAA, 0x55, 0xAA}); }

    void Run(void (CMeterMonitorDlg::*command)()) {
        script.Start();
        (window.*command)();
    }
};

// Answer for one of our dialogs: look at it, type texts, click buttons (radios), then
// close it with OK or Cancel. The closing click is queued, since it may open a prompt that
// the next step of the script has to answer.
struct DialogAnswer {
    std::vector<std::pair<int, QString>> texts = {};
    std::vector<int> clicks = {};
    int closeWith = IDOK;
    std::function<void(CDialogBase&)> inspect = {};
};

inline ModalScript::Step Answer(DialogAnswer answer) {
    return [answer = std::move(answer)](QWidget* modal) {
        auto* dialog = qobject_cast<CDialogBase*>(modal);
        if (dialog == nullptr) {
            if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            }
            return;
        }
        if (answer.inspect) {
            answer.inspect(*dialog);
        }
        for (const auto& [id, text] : answer.texts) {
            dialog->SetDlgItemText(id, text);
        }
        for (int id : answer.clicks) {
            if (auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))) {
                button->click();
            }
        }
        if (auto* close = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(answer.closeWith))) {
            QMetaObject::invokeMethod(close, &QAbstractButton::click, Qt::QueuedConnection);
        }
    };
}
