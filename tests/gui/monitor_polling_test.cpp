// SPDX-License-Identifier: GPL-3.0-or-later
// Polling ticks, Run/Stop, the address scan and the alarm status on the fake line.

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <climits>
#include <iterator>

#include "meter/MeasurementDecoder.h"
#include "res/Texts.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

QColor TextColour(CMeterMonitorDlg& w, int id) {
    return w.GetDlgItem(id)->palette().color(QPalette::Text);
}

// A measurement block with values whose texts are known (PT 100, CT 1, k 4).
std::vector<std::uint8_t> KnownMeasurements() {
    std::vector<std::uint16_t> r(41, 0);
    r[0] = 220;  // phase A voltage: 220.00 V
    r[1] = 380;  // line voltages CA, AB, BC, and their mean 381.00 V
    r[9] = 381;
    r[17] = 382;
    r[4] = 250;     // phase A active power: 10.0000 KW
    r[5] = 10000;   // phase A power factor: 1.0000
    r[27] = 65535;  // frequency: 70.000 Hz
    r[34] = 1;      // forward active energy 65536 Wh x 100: 6.5536 MWh
    return MeasurementData(r);
}

// Each exchange's record, as a traffic view would see it.
struct Recorder : ExchangeObserver {
    std::vector<ExchangeRecord> records;
    void OnExchange(const ExchangeRecord& record) override { records.push_back(record); }
};

enum class Start { Stopped, Polling, Unannounced, Halted, Scanning };
enum class Event { RunStop, Scan };

}  // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Event)

class PollingTest : public QObject {
    Q_OBJECT
private slots:
    void oneTickSendsTwoFramesAndFillsTheWindow();
    void statistics();
    void everyRateAnswersWithinItsWaits_data();
    void everyRateAnswersWithinItsWaits();
    void runStopStates_data();
    void runStopStates();
    void systemParams_data();
    void systemParams();
    void systemParamsKeptWithoutReply();
    void scanFindsMeterAtThree();
    void scanOrderWrapsPast254();
    void scanIgnoresReplyFromAnotherAddress();
    void receiveDump_data();
    void receiveDump();
    void addressBoxDuringTicks_data();
    void addressBoxDuringTicks();
    void runStopPromptsOnInvalidAddress();
    void alarmStatus_data();
    void alarmStatus();
    void alarmColourNeedsEditableEdit();
};

void PollingTest::oneTickSendsTwoFramesAndFillsTheWindow() {
    MonitorBench bench;
    bench.Open(1);
    bench.backend.ScriptReply(ReadReply(1, SystemData({.address = 1, .pt = 100})));
    bench.backend.ScriptReply(ReadReply(1, KnownMeasurements()));
    bench.script.AnswerBox();
    bench.script.Start();
    bench.window.OnTimer(1);

    QCOMPARE(SentHex(bench.backend),
             (QStringList{"01 03 03 00 00 13 04 43", "01 03 00 00 00 29 84 14"}));
    QVERIFY(bench.script.Texts().isEmpty());
    const struct {
        int id;
        const char* text;
    } expected[] = {
        {IDC_VOLT_A, "220.00 V"},   {IDC_LINEV_CA, "380.00 V"},  {IDC_LINEV_AB, "381.00 V"},
        {IDC_LINEV_BC, "382.00 V"}, {IDC_LINEV_SUM, "381.00 V"}, {IDC_P_A, "10.0000 KW"},
        {IDC_PF_A, "1.0000"},       {IDC_FREQ, "70.000 Hz"},     {IDC_EP_FWD, "6.5536 MWh"},
        {IDC_EP_REV, "-0.0 Wh"},    {IDC_VOLT_B, "0.00 V"},      {IDC_CURR_ZERO, "0.0000 A"},
        {IDC_TICKS, "1"},           {IDC_FAILED, "0"},           {IDC_FAILED_PCT, "0.0000"},
    };
    for (const auto& e : expected) {
        QCOMPARE(bench.Text(e.id), Utf8(e.text));
    }
    for (int id :
         {IDC_VOLT_SUM, IDC_CURR_A, IDC_Q_SUM, IDC_S_C, IDC_PF_SUM, IDC_EQ_FWD, IDC_EQ_REV}) {
        QVERIFY2(!bench.Text(id).isEmpty(), qPrintable(QString::number(id)));
    }
    // Each box also carries its whole text as its tooltip.
    const std::vector<std::uint8_t> data = KnownMeasurements();
    for (const ControlText& t : DecodeMeasurementTexts(data.data(), 100, 1, 4)) {
        QCOMPARE(bench.window.GetDlgItem(t.id)->toolTip(), QString::fromStdString(t.text));
    }
    QCOMPARE(bench.window.m_nReplyCount, 0);
    QCOMPARE(bench.window.m_nPT, 100U);
    // Edit 1021: the measurement request; 1022 continues it with the first 85 received bytes.
    const QString request = QStringLiteral("01\r 03\r 00\r 00\r 00\r 29\r 84\r 14\r ");
    QCOMPARE(bench.Text(IDC_TX_TRACE), request);
    const QString rx = bench.Text(IDC_RX_TRACE);
    QCOMPARE(rx.size(), request.size() + 85 * 4);
    QVERIFY(rx.startsWith(request + QStringLiteral("01\r 03\r 52\r 00\r DC\r ")));
}

void PollingTest::statistics() {
    MonitorBench bench;
    bench.Open(1);
    const auto sys = ReadReply(1, SystemData({}));
    const auto meas = ReadReply(1, KnownMeasurements());
    for (const auto& reply : {sys, meas, sys, std::vector<std::uint8_t>{}, sys, meas}) {
        bench.backend.ScriptReply(reply);
    }
    bench.window.OnTimer(1);
    bench.window.OnTimer(1);
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("1"));
    QCOMPARE(bench.Text(IDC_FAILED_PCT), QStringLiteral("50.0000"));
    bench.window.OnTimer(1);
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("3"));
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("1"));
    QCOMPARE(bench.Text(IDC_FAILED_PCT), QStringLiteral("33.3333"));
    // A failed tick leaves the boxes as they were.
    QCOMPARE(bench.Text(IDC_VOLT_A), QStringLiteral("2.20 V"));
    // Scan ticks count as ticks but not as failures, and leave 1115/1116 alone.
    bench.window.OnTimer(2);
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("4"));
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("1"));
    bench.window.m_nTickCount = 0;
    bench.window.m_nReplyCount = -1;
    UseMeter(bench.backend, nullptr);
    bench.window.OnTimer(1);
    QCOMPARE(bench.Text(IDC_FAILED_PCT), QStringLiteral("100.0000"));
    // Counting goes on past the range of an int without wrapping.
    bench.window.m_nTickCount = INT_MAX;
    bench.window.m_nReplyCount = INT_MAX - 1;
    bench.window.OnTimer(1);
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("2147483648"));
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("1"));
}

void PollingTest::everyRateAnswersWithinItsWaits_data() {
    QTest::addColumn<int>("baud");
    for (int baud : {1200, 2400, 4800, 9600, 19200}) {
        QTest::newRow(qPrintable(QString::number(baud))) << baud;
    }
}

// The simulated meter paces its replies at the line's rate; at every rate the program offers,
// each reply is complete within its exchange's wait (the waits are pinned in the exchange table).
void PollingTest::everyRateAnswersWithinItsWaits() {
    QFETCH(int, baud);
    MonitorBench bench(baud);
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    Recorder recorder;
    w.Link().SetObserver(&recorder);
    for (int tick = 0; tick < 3; ++tick) {
        w.OnTimer(1);
    }
    w.Link().SetObserver(nullptr);
    QCOMPARE(w.m_nReplyCount, 2);
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("0"));
    QVERIFY(bench.Text(IDC_VOLT_A).endsWith(QStringLiteral(" V")));
    QCOMPARE(int(recorder.records.size()), 6);
    for (std::size_t i = 0; i < recorder.records.size(); ++i) {
        const ExchangeRecord& record = recorder.records[i];
        // Nothing late is left for the next exchange: each reply starts its collection.
        QCOMPARE(int(record.found), 0);
        QCOMPARE(int(record.received.size()), i % 2 == 0 ? 43 : 87);
    }
}

void PollingTest::runStopStates_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<Event>("event");
    QTest::addColumn<int>("running");
    QTest::addColumn<bool>("timer1");
    QTest::addColumn<bool>("timer2");
    QTest::newRow("stopped, run") << Start::Stopped << Event::RunStop << 1 << true << false;
    QTest::newRow("stopped, scan") << Start::Stopped << Event::Scan << 0 << false << true;
    QTest::newRow("polling, stop") << Start::Polling << Event::RunStop << 0 << false << false;
    QTest::newRow("polling, scan: halted") << Start::Polling << Event::Scan << 1 << false << true;
    QTest::newRow("unannounced, run") << Start::Unannounced << Event::RunStop << 1 << true << false;
    QTest::newRow("unannounced, scan") << Start::Unannounced << Event::Scan << 0 << false << true;
    QTest::newRow("halted, run: stopped") << Start::Halted << Event::RunStop << 0 << false << false;
    QTest::newRow("scanning, run ends the scan")
        << Start::Scanning << Event::RunStop << 1 << true << false;
}

void PollingTest::runStopStates() {
    QFETCH(Start, start);
    QFETCH(Event, event);
    QFETCH(int, running);
    QFETCH(bool, timer1);
    QFETCH(bool, timer2);
    MonitorBench bench(19200);
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    switch (start) {
        case Start::Stopped:
            break;
        case Start::Polling:
            w.OnRunStop();
            break;
        case Start::Unannounced:
            w.SetTimer(1, w.m_nPollInterval);  // what a command leaves behind
            break;
        case Start::Halted:
            w.OnRunStop();
            w.OnScanAddress();
            break;
        case Start::Scanning:
            w.OnScanAddress();
            break;
    }
    if (event == Event::RunStop) {
        w.OnRunStop();
    } else {
        w.OnScanAddress();
    }
    QCOMPARE(w.m_bRunning, running);
    QCOMPARE(w.IsTimerActive(1), timer1);
    QCOMPARE(w.IsTimerActive(2), timer2);
    QCOMPARE(w.m_btnRun->text(), Utf8(running ? texts::kStop : texts::kRun));
    for (int id : {1, 2}) {
        if (w.IsTimerActive(id)) {
            QCOMPARE(w.TimerInterval(id), 500);
        }
    }
    if (timer2) {
        QCOMPARE(w.m_nScanAddr, 1);
    }
    // Pressing buttons sends nothing; the first poll comes one period later.
    QVERIFY(bench.backend.Sent().empty());
}

void PollingTest::systemParams_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<int>("pt");
    QTest::addColumn<int>("ct");
    QTest::addColumn<int>("accuracy");
    QTest::addColumn<int>("wiring");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("scale");
    QTest::newRow("worked example") << 1 << 2 << 3 << 0x2710 << 200 << 1 << 4 << "2,1,1000"
                                    << "0.2级" << 1000;
    QTest::newRow("class 0.5") << 1 << 0 << 0 << 1 << 1 << 0 << 0 << "0,0,1"
                               << "0.5级" << 1;
    QTest::newRow("other non-zero flag") << 1 << 9 << 6 << 65535 << 1 << 7 << 5 << "9,7,1000000"
                                         << "0.2级" << 1000000;
    QTest::newRow("exponent past the table") << 1 << 1 << 7 << 1 << 1 << 0 << 0 << "1,0,0"
                                             << "0.5级" << 0;
    QTest::newRow("other address in byte 1") << 5 << 0 << 1 << 1 << 1 << 0 << 0 << "0,0,10"
                                             << "0.5级" << 10;
}

void PollingTest::systemParams() {
    QFETCH(int, address);
    QFETCH(int, shown);
    QFETCH(int, exponent);
    QFETCH(int, pt);
    QFETCH(int, ct);
    QFETCH(int, accuracy);
    QFETCH(int, wiring);
    QFETCH(QString, summary);
    QFETCH(QString, caption);
    QFETCH(int, scale);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.m_nPowerScale = 1;
    SysFields f;
    f.address = std::uint8_t(address);
    f.shown = std::uint8_t(shown);
    f.exponent = std::uint8_t(exponent);
    f.pt = std::uint16_t(pt);
    f.ct = std::uint16_t(ct);
    f.accuracy = std::uint8_t(accuracy);
    f.wiring = std::uint8_t(wiring);
    bench.backend.ScriptReply(ReadReply(1, SystemData(f)));
    bench.backend.ScriptReply({});
    w.OnTimer(1);
    QCOMPARE(int(w.m_bySlaveAddr), address);
    QCOMPARE(w.m_nPT, unsigned(pt));
    QCOMPARE(w.m_nCT, unsigned(ct));
    QCOMPARE(int(w.m_byAccuracy), accuracy);
    QCOMPARE(int(w.m_byWiring), wiring);
    QCOMPARE(w.m_nDecimalScale, scale);
    QCOMPARE(w.m_nPowerScale, 4);
    QCOMPARE(bench.Text(IDC_SYS_SUMMARY), summary);
    QCOMPARE(bench.Text(IDC_ACCURACY), caption);
    QCOMPARE(w.m_sysParams[14], std::uint8_t(pt >> 8));
    // The measurement request of the same tick goes to the address from byte 1.
    QCOMPARE(int(bench.backend.Sent().at(1).at(0)), address);
}

void PollingTest::systemParamsKeptWithoutReply() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    UseMeter(bench.backend, nullptr);
    w.OnTimer(1);
    QCOMPARE(w.m_nPT, 1U);
    QCOMPARE(w.m_nPowerScale, 4);
    QCOMPARE(bench.Text(IDC_SYS_SUMMARY), QString());
    QCOMPARE(bench.Text(IDC_ACCURACY), QStringLiteral("修改精度"));
}

void PollingTest::scanFindsMeterAtThree() {
    MonitorBench bench(9600, 0, 1, 3);
    CMeterMonitorDlg& w = bench.window;
    bench.Open(0);
    w.OnRunStop();  // polling, then the scan halts it
    w.OnScanAddress();
    QVERIFY(!w.IsTimerActive(1));
    QVERIFY(w.IsTimerActive(2));
    for (int tick = 0; tick < 3; ++tick) {
        QVERIFY(w.IsTimerActive(2));
        w.OnTimer(2);
    }
    const QStringList sent = SentHex(bench.backend);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(0), QStringLiteral("01 03 03 00 00 01 84 4E"));
    QVERIFY(sent.at(1).startsWith(QStringLiteral("02 03 03 00 00 01")));
    QVERIFY(sent.at(2).startsWith(QStringLiteral("03 03 03 00 00 01")));
    QVERIFY(!w.IsTimerActive(2));
    QVERIFY(!w.IsTimerActive(1));
    QCOMPARE(w.m_bRunning, 1);
    QCOMPARE(w.m_btnRun->text(), Utf8(texts::kStop));
    QCOMPARE(int(w.m_bySlaveAddr), 3);
    QCOMPARE(bench.Text(IDC_SLAVE_ADDR), QStringLiteral("3"));
    QCOMPARE(bench.Text(IDC_PORT_SUMMARY),
             QStringLiteral("串行口:1\r\n\r\n波特率:9600\r\n\r\n校验位:无校验"));
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("3"));
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("0"));
    QCOMPARE(w.m_nReplyCount, 2);
    QCOMPARE(w.m_nScanAddr, 4);
    // Halted: the first press only turns the button back, the second polls address 3.
    w.OnRunStop();
    QVERIFY(!w.IsTimerActive(1));
    w.OnRunStop();
    QVERIFY(w.IsTimerActive(1));
    bench.backend.ClearSent();
    w.OnTimer(1);
    QCOMPARE(int(bench.backend.Sent().at(0).at(0)), 3);
    QCOMPARE(w.m_nReplyCount, 3);
}

void PollingTest::scanOrderWrapsPast254() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    UseMeter(bench.backend, nullptr);
    w.OnScanAddress();
    w.m_nScanAddr = 254;
    QStringList boxes;
    for (int tick = 0; tick < 3; ++tick) {
        w.OnTimer(2);
        boxes << bench.Text(IDC_SLAVE_ADDR);
    }
    QCOMPARE(boxes, (QStringList{"254", "0", "1"}));
    QList<int> probed;
    for (const auto& frame : bench.backend.Sent()) {
        probed << frame.at(0);
    }
    QCOMPARE(probed, (QList<int>{254, 0, 1}));
    QVERIFY(w.IsTimerActive(2));
    QCOMPARE(w.m_nScanAddr, 2);
}

void PollingTest::scanIgnoresReplyFromAnotherAddress() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    UseMeter(bench.backend, nullptr);
    bench.backend.ScriptReply(ReadReply(2, {0x00, 0x02}));
    w.OnScanAddress();
    w.OnTimer(2);
    QVERIFY(w.IsTimerActive(2));
    QCOMPARE(bench.Text(IDC_PORT_SUMMARY),
             QStringLiteral("串行口: 1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验"));
}

void PollingTest::receiveDump_data() {
    QTest::addColumn<int>("stray");  // bytes ahead of the measurement reply in the buffer
    QTest::newRow("reply at the start of the buffer") << 0;
    QTest::newRow("reply behind 8 stray bytes") << 8;
}

// Edit 1022 continues the request's trace with the first 85 bytes of the buffer, wherever
// the reply was found in it; the values are read from the reply.
void PollingTest::receiveDump() {
    QFETCH(int, stray);
    MonitorBench bench;
    bench.Open(1);
    std::vector<std::uint8_t> received(static_cast<std::size_t>(stray), 0xEE);
    const std::vector<std::uint8_t> reply = ReadReply(1, KnownMeasurements());
    received.insert(received.end(), reply.begin(), reply.end());
    bench.backend.ScriptReply(ReadReply(1, SystemData({.address = 1, .pt = 100})));
    bench.backend.ScriptReply(received);
    bench.window.OnTimer(1);
    QCOMPARE(bench.window.m_nReplyCount, 0);
    QCOMPARE(bench.Text(IDC_VOLT_A), QStringLiteral("220.00 V"));
    QCOMPARE(bench.Text(IDC_FREQ), QStringLiteral("70.000 Hz"));
    QString dump = QStringLiteral("01\r 03\r 00\r 00\r 00\r 29\r 84\r 14\r ");
    for (int i = 0; i < 85; ++i) {
        dump += QStringLiteral("%1\r ")
                    .arg(received.at(std::size_t(i)), 2, 16, QLatin1Char('0'))
                    .toUpper();
    }
    QCOMPARE(bench.Text(IDC_RX_TRACE), dump);
}

void PollingTest::addressBoxDuringTicks_data() {
    QTest::addColumn<int>("timer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("firstMeasurementLost");
    QTest::addColumn<QList<int>>("addressed");  // the address of each request of two ticks
    QTest::addColumn<int>("slaveAddr");
    QTest::addColumn<int>("replyCount");
    QTest::newRow("poll, word") << 1 << "abc" << false << QList<int>{1, 1, 1, 1} << 1 << 1;
    QTest::newRow("poll, 300") << 1 << "300" << false << QList<int>{1, 1, 1, 1} << 1 << 1;
    // The box is read back only by a decoded measurement reply; the system block's next
    // read then goes to the new address, which nobody answers.
    QTest::newRow("poll, 5: taken after the decoded reply")
        << 1 << "5" << false << QList<int>{1, 1, 5, 5} << 5 << 0;
    QTest::newRow("poll, 5: first measurement reply lost")
        << 1 << "5" << true << QList<int>{1, 1, 1, 1} << 5 << 0;
    QTest::newRow("scan, 300") << 2 << "300" << false << QList<int>{1, 2} << 2 << 1;
    QTest::newRow("scan, empty") << 2 << "" << false << QList<int>{1, 2} << 2 << 1;
}

// Text typed into the address box while the timers run: never a message box, and taken
// only where the box is read back.
void PollingTest::addressBoxDuringTicks() {
    QFETCH(int, timer);
    QFETCH(QString, text);
    QFETCH(bool, firstMeasurementLost);
    QFETCH(QList<int>, addressed);
    QFETCH(int, slaveAddr);
    QFETCH(int, replyCount);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    bench.SetAddressBox(text);
    if (firstMeasurementLost) {
        bench.backend.ScriptReply(ReadReply(1, SystemData({})));
        bench.backend.ScriptReply({});
    }
    bench.script.AnswerBox();
    bench.script.Start();
    if (timer == 2) {
        w.OnScanAddress();
    }
    w.OnTimer(unsigned(timer));
    w.OnTimer(unsigned(timer));
    QTest::qWait(30);
    QVERIFY2(bench.script.Texts().isEmpty(), qPrintable(bench.script.Texts().join(u'|')));
    QList<int> sentTo;
    for (const auto& frame : bench.backend.Sent()) {
        sentTo << frame.at(0);
    }
    QCOMPARE(sentTo, addressed);
    QCOMPARE(int(w.m_bySlaveAddr), slaveAddr);
    QCOMPARE(w.m_nReplyCount, replyCount);
    QCOMPARE(bench.Text(IDC_SLAVE_ADDR), timer == 1 ? text : QString::number(slaveAddr));
}

void PollingTest::runStopPromptsOnInvalidAddress() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(7);
    bench.SetAddressBox(QStringLiteral("256"));
    bench.script.AnswerBox();
    bench.script.Start();
    w.OnRunStop();
    QCOMPARE(bench.script.Texts().size(), 1);
    QCOMPARE(int(w.m_bySlaveAddr), 7);
    QCOMPARE(w.m_bRunning, 1);
    QVERIFY(w.IsTimerActive(1));
}

void PollingTest::alarmStatus_data() {
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QStringList>("texts");  // 1065, 1072..1077
    QTest::addColumn<QList<bool>>("red");    // 1064, 1065, 1072..1077
    QTest::newRow("status bytes in this reception")
        << true << QStringList{"欠压", "过压", "过压", "过流", "正常", "正常", "正常"}
        << QList<bool>{true, true, true, true, true, false, false, false};
    QTest::newRow("left over from an earlier reception")
        << false << QStringList{"", "", "", "", "", "", ""}
        << QList<bool>{false, false, false, false, false, false, false, false};
}

void PollingTest::alarmStatus() {
    QFETCH(bool, fresh);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, red);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    std::vector<std::uint8_t> sys = ReadReply(1, SystemData({}));
    std::vector<std::uint8_t> meas = ReadReply(1, KnownMeasurements());
    // Indices 95 and 96 of the buffer: voltage byte 0x5A, current byte 0x80.
    std::vector<std::uint8_t> tail(10, 0x00);
    tail[8] = 0x5A;
    tail[9] = 0x80;
    if (fresh) {
        meas.insert(meas.end(), tail.begin(), tail.end());
    } else {
        sys.resize(97, 0x5A);  // the system exchange fills the buffer past 96
    }
    bench.backend.ScriptReply(sys);
    bench.backend.ScriptReply(meas);
    const int ids[] = {IDC_VOLT_STATUS_1, IDC_VOLT_STATUS_2, IDC_VOLT_STATUS_3, IDC_CURR_STATUS_0,
                       IDC_CURR_STATUS_1, IDC_CURR_STATUS_2, IDC_CURR_STATUS_3};
    // The order the edits take their texts in: every box before the status.
    std::vector<int> written;
    {
        QObject watching;
        std::vector<int> watched(std::begin(ids), std::end(ids));
        for (const MeasurementColumn& column : MeasurementColumns()) {
            watched.push_back(column.id);
        }
        for (int id : watched) {
            connect(qobject_cast<QLineEdit*>(w.GetDlgItem(id)), &QLineEdit::textChanged, &watching,
                    [&written, id] { written.push_back(id); });
        }
        w.OnTimer(1);
    }
    QCOMPARE(w.m_nReplyCount, 0);
    const auto firstStatus = std::find_if(written.begin(), written.end(), [&ids](int id) {
        return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
    });
    QCOMPARE(int(firstStatus - written.begin()), int(MeasurementColumns().size()));
    QCOMPARE(int(written.end() - firstStatus), fresh ? int(std::size(ids)) : 0);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(bench.Text(ids[i]), texts.at(i));
    }
    const int coloured[] = {IDC_SYS_SUMMARY,   IDC_VOLT_STATUS_1, IDC_VOLT_STATUS_2,
                            IDC_VOLT_STATUS_3, IDC_CURR_STATUS_0, IDC_CURR_STATUS_1,
                            IDC_CURR_STATUS_2, IDC_CURR_STATUS_3};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(TextColour(w, coloured[i]), red.at(i) ? kRed : kBlack);
    }
    QCOMPARE(int(w.m_bVoltAlarm[0]), fresh ? 1 : 0);
    QCOMPARE(int(w.m_bCurrAlarm[0]), fresh ? 1 : 0);
    QCOMPARE(int(w.m_bCurrAlarm[1]), 0);
}

void PollingTest::alarmColourNeedsEditableEdit() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    const QColor measurementColour = TextColour(w, IDC_VOLT_A);
    std::fill(std::begin(w.m_bVoltAlarm), std::end(w.m_bVoltAlarm), std::uint8_t{1});
    w.GetDlgItem(IDC_VOLT_STATUS_1)->setEnabled(false);
    qobject_cast<QLineEdit*>(w.GetDlgItem(IDC_VOLT_STATUS_2))->setReadOnly(true);
    w.OnCtlColor();
    QCOMPARE(TextColour(w, IDC_VOLT_STATUS_1), kBlack);
    QCOMPARE(TextColour(w, IDC_VOLT_STATUS_2), kBlack);
    QCOMPARE(TextColour(w, IDC_VOLT_STATUS_3), kRed);
    QCOMPARE(TextColour(w, IDC_SYS_SUMMARY), kRed);
    // A measurement box is never coloured.
    QCOMPARE(TextColour(w, IDC_VOLT_A), measurementColour);
    std::fill(std::begin(w.m_bVoltAlarm), std::end(w.m_bVoltAlarm), std::uint8_t{0});
    w.OnCtlColor();
    QCOMPARE(TextColour(w, IDC_VOLT_STATUS_3), kBlack);
}

MM_QTEST_MAIN(PollingTest, Language::Chinese)
#include "monitor_polling_test.moc"
