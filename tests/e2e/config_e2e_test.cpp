// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration commands end to end: the main window on a real serial port (the
// simulator's pseudo-terminal) with the real clock, the meter carrying out each write.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/MainWindowWiring.h"
#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

// Drives the main window's configuration commands against a simulated meter and checks both ends:
// what the meter holds and what the window shows. Each test builds a Line, which starts the
// simulator, opens the window on its device and leaves polling to the test. A command runs through
// Run with its dialog answers scripted beforehand, and Poll then performs one measurement exchange
// to show that the two sides still understand each other. Message boxes outside the script are
// closed by a watchdog and collected, and the tests finish by requiring that there were none.
QString T(const char* text) {
    return QString::fromUtf8(text);
}

// "23.01 KV", "25.0000 A", "-1.2000 MWh" in base units.
double Quantity(const QString& text) {
    // "23.01 KV" splits into "23.01" and "KV"; the leading K multiplies by 1000 and gives 23010.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '));
    if (parts.size() != 2) {
        // Text of any other shape becomes a value that neither passes a lower limit such as 100
        // nor equals zero, so an empty box fails those checks.
        return -1e300;
    }
    double value = parts[0].toDouble();
    if (parts[1].startsWith(QLatin1Char('K'))) {
        value *= 1e3;
    } else if (parts[1].startsWith(QLatin1Char('M'))) {
        value *= 1e6;
    }
    return value;
}

// The meter on its pty and the main window on the other end, polled by hand.
struct Line {
    MeterSimulator sim;
    PosixSerialPort port;
    SteadyClock clock;
    // Declared after the port and the clock it was given, so it is destroyed before them.
    std::unique_ptr<CMeterMonitorDlg> window;
    ModalScript script;
    QTimer watchdog;  // closes boxes nobody expected, so a test fails instead of hanging
    QStringList unexpected;

    explicit Line(MeterIdentity identity) : sim(identity) {
        std::string error;
        if (!sim.Start(&error)) {
            // A constructor has no result to return, and without a meter no test can go on, so the
            // run ends here.
            qFatal("simulator: %s", error.c_str());
        }
        window = std::make_unique<CMeterMonitorDlg>(port, clock);
        WireMainWindow(*window);
        // The line settings and the device path are in place before OnInitDialog runs. The address
        // is set after it, and UpdateData(false) then copies the members to the controls, as in
        // MFC.
        window->m_nBaudRate = identity.baud;
        window->m_nParity = identity.parity;
        window->m_nCommPort = 0;
        window->m_strCommPath = QString::fromStdString(sim.DevicePath());
        window->OnInitDialog();
        window->m_bySlaveAddr = identity.address;
        window->UpdateData(false);
        // Looks every 50 ms for an active message box. Rejecting it lets the blocked modal call
        // return, and the saved text makes the test fail later.
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                unexpected << box->text();
                box->reject();
            }
        });
        watchdog.start(50);
    }

    // Runs a command with the scripted answers; polling it restarts is stopped again so
    // that the test decides when the next poll comes.
    void Run(void (CMeterMonitorDlg::*command)()) {
        // The watchdog must rest while the script works, or it could reject a box before the
        // script has answered it.
        watchdog.stop();
        script.Start();
        (window.get()->*command)();
        watchdog.start(50);
        // All scripted answers must have been used. A failed QVERIFY only leaves Run, but Qt Test
        // still marks the test as failed.
        QVERIFY(script.Done());
        QVERIFY(window->IsTimerActive(1));
        window->KillTimer(1);
    }

    // One tick of timer 1; true when the measurement reply was decoded.
    bool Poll() {
        const long long before = window->m_nReplyCount;
        // Calls the handler directly, without the event loop. The exchange has to be complete when
        // it returns, since the counter is compared straight away.
        window->OnTimer(1);
        return window->m_nReplyCount == before + 1;
    }

    // Holds the measured values still, so that readings from two polls can be compared.
    void Freeze() {
        sim.WithModel([](MeterModel& m) { m.SetFrozen(true); });
    }
};

}  // namespace

class ConfigE2eTest : public QObject {
    Q_OBJECT
private slots:
    void baudRateChangeKeepsPolling() {
        Line line({1, 9600, 0});
        QVERIFY(line.Poll());
        // Answers are queued in the order the windows appear: first the settings dialog, then the
        // message box that reports success.
        line.script.Then(Answer({.clicks = {IDC_BAUD_19200}}));
        line.script.AnswerBox();
        line.Run(&CMeterMonitorDlg::OnCommSettings);
        QCOMPARE(line.script.Texts(), QStringList{T(texts::kBaudOk)});
        QCOMPARE(line.sim.Identity().baud, 19200);
        QCOMPARE(line.window->m_nBaudRate, 19200);
        // Polling resumes on its own timer, now at 19200.
        const long long before = line.window->m_nReplyCount;
        line.window->SetTimer(1, line.window->m_nPollInterval);
        // This check runs the event loop while it waits, so the timer can fire. Two further
        // replies are needed within 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(line.window->m_nReplyCount >= before + 2, 10000);
        line.window->KillTimer(1);
        QVERIFY(line.unexpected.isEmpty());
    }

    void parityChangeKeepsPolling() {
        Line line({1, 9600, 0});
        line.script.Then(Answer({.clicks = {IDC_PARITY_ODD}}));
        line.script.AnswerBox();
        line.Run(&CMeterMonitorDlg::OnCommSettings);
        QCOMPARE(line.script.Texts(), QStringList{T(texts::kParityOk)});
        QCOMPARE(line.sim.Identity().parity, 1);
        QVERIFY(line.Poll());
        QVERIFY(line.unexpected.isEmpty());
    }

    void ratiosScaleTheNextPoll() {
        Line line({1, 9600, 0});
        line.Freeze();
        QVERIFY(line.Poll());
        const double volts = Quantity(line.window->GetDlgItemText(IDC_VOLT_A));
        const double amps = Quantity(line.window->GetDlgItemText(IDC_CURR_A));
        // With zero readings the scaled comparison below would hold whatever the ratios were.
        QVERIFY(volts > 100 && amps > 0);

        line.script.Then(
            Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
                    .clicks = {IDC_WIRING_0 + 3}}));
        line.script.AnswerBox();
        line.Run(&CMeterMonitorDlg::OnMeterSettings);
        QCOMPARE(line.script.Texts(), QStringList{T(texts::kMeterParamsOk)});

        QVERIFY(line.Poll());
        QCOMPARE(line.window->m_nPT, 100u);
        QCOMPARE(line.window->m_nCT, 5u);
        QCOMPARE(int{line.window->m_byWiring}, 3);
        // With a ratio of 100, 230.1 V becomes 23010 V and shows as "23.01 KV". The last digit is
        // worth 10 V, so rounding alone can shift the reading by 5 V.
        const double scaledVolts = Quantity(line.window->GetDlgItemText(IDC_VOLT_A));
        const double scaledAmps = Quantity(line.window->GetDlgItemText(IDC_CURR_A));
        // The shown values are rounded to the unit range: 0.01 KV and 0.0001 A.
        QVERIFY2(qAbs(scaledVolts - 100 * volts) <= 5 + 0.5,
                 qPrintable(QString::number(scaledVolts)));
        QVERIFY2(qAbs(scaledAmps - 5 * amps) <= 0.001, qPrintable(QString::number(scaledAmps)));
        QVERIFY(line.unexpected.isEmpty());
    }

    void addressChangeKeepsPolling() {
        Line line({1, 9600, 0});
        // No box is scripted, because a successful address change shows none; the empty list of
        // texts below confirms it.
        line.script.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("5")}}}));
        line.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        QVERIFY(line.script.Texts().isEmpty());
        QCOMPARE(int{line.sim.Identity().address}, 5);
        QCOMPARE(line.window->GetDlgItemText(IDC_SLAVE_ADDR), QStringLiteral("5"));
        QVERIFY(line.Poll());
        QVERIFY(line.Poll());
        QCOMPARE(int{line.window->m_bySlaveAddr}, 5);
        QVERIFY(line.unexpected.isEmpty());
    }

    void energyClearAfterYes() {
        Line line({1, 9600, 0});
        line.Freeze();
        // Gives the four counters different non-zero values, 250000 to 253000, so that the
        // clearing can be seen in each box.
        line.sim.WithModel([](MeterModel& m) {
            for (int i = 0; i < 4; ++i) {
                m.SetEnergy(i, 250000u + 1000u * static_cast<std::uint32_t>(i));
            }
        });
        QVERIFY(line.Poll());
        const int energyBoxes[] = {IDC_EP_FWD, IDC_EP_REV, IDC_EQ_FWD, IDC_EQ_REV};
        for (int id : energyBoxes) {
            QVERIFY(qAbs(Quantity(line.window->GetDlgItemText(id))) > 1000);
        }
        line.script.AnswerBox(QMessageBox::Yes);
        line.Run(&CMeterMonitorDlg::OnClearEnergy);
        QCOMPARE(line.script.Texts(), QStringList{T(texts::kConfirmClearEnergy)});
        // The zeros are read after a fresh poll, so they come from the meter's registers.
        QVERIFY(line.Poll());
        for (int id : energyBoxes) {
            QCOMPARE(Quantity(line.window->GetDlgItemText(id)), 0.0);
        }
        QVERIFY(line.unexpected.isEmpty());
    }

    void factoryInitialisationFrom9600NoParity() {
        Line line({7, 9600, 0});
        // The address, 7, and this wiring mode start away from the values expected afterwards, so
        // the reset is visible in both. Baud and parity already match.
        line.sim.WithModel([](MeterModel& m) {
            m.SetRegister(0x0301, 4);  // wiring mode
        });
        line.script.AnswerBox(QMessageBox::Yes);
        line.script.AnswerBox();
        line.Run(&CMeterMonitorDlg::OnFactoryInit);
        QCOMPARE(line.script.Texts(),
                 (QStringList{T(texts::kConfirmFactoryInit), T(texts::kFactoryInitOk)}));
        const MeterIdentity identity = line.sim.Identity();
        QCOMPARE(int{identity.address}, 1);
        QCOMPARE(identity.baud, 9600);
        QCOMPARE(identity.parity, 0);
        QCOMPARE(int{line.window->m_bySlaveAddr}, 1);
        // A decoded reply shows that the window now asks address 1; the wiring mode it shows next
        // must have been reset too.
        QVERIFY(line.Poll());
        QCOMPARE(int{line.window->m_byWiring}, 0);
        QVERIFY(line.unexpected.isEmpty());
    }
};

MM_QTEST_MAIN(ConfigE2eTest, Language::Chinese)
#include "config_e2e_test.moc"
