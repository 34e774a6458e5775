// SPDX-License-Identifier: GPL-3.0-or-later
// 依次设置地址 on the fake line: meters that join at address 1 one after another, each given
// the next address with the window's address-change frame and read at its new address, with
// polling stopped meanwhile; two meters at address 1 never written; a refusal that ends the
// run naming the meter; 取消 between exchanges.

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <deque>

#include "config/CAssignAddressDlg.h"
#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"
#include "tests/support/CommandBench.h"
#include "tests/support/MeterLine.h"
#include "tests/support/PortLog.h"
#include "tests/support/QtTestMain.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The line the meters join: a new one at address 1 a few reads after the one before has
// left it, as an engineer connects them; meters at one address all answer, one after the
// other.
struct JoiningLine {
    std::deque<MeterModel> meters;
    std::deque<FakeSerialBackend::Responder> answers;
    int joinsLeft = 0;
    int quietReads = 0;
    WriteFaults faults;

    void Join() {
        meters.emplace_back(MeterIdentity{1, 9600, 0});
        meters.back().SetWriteFaults(faults);
        answers.push_back(MeterResponder(meters.back()));
    }
    int At(std::uint8_t address) const {
        int count = 0;
        for (const MeterModel& m : meters) {
            count += m.Identity().address == address ? 1 : 0;
        }
        return count;
    }
    std::vector<FakeSerialBackend::Arrival> Answer(const Bytes& frame, const LineSettings& host) {
        if (frame.at(0) == 1 && At(1) == 0 && joinsLeft > 0 && ++quietReads >= 2) {
            Join();
            --joinsLeft;
            quietReads = 0;
        }
        std::vector<FakeSerialBackend::Arrival> all;
        for (auto& answer : answers) {
            for (auto& arrival : answer(frame, host)) {
                all.push_back(std::move(arrival));
            }
        }
        return all;
    }
};

Bytes AddressWrite(std::uint8_t address) {
    std::uint8_t frame[kTxFrameSize] = {};
    const std::int16_t length = BuildWriteSingle(frame, 1, reg::kAddress, address);
    return Bytes(frame, frame + length);
}

bool IsWrite(const Bytes& frame) {
    return frame.size() > 1 && frame[1] == kFnWriteSingle;
}

QList<QJsonObject> JournalWrites() {
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") +
               QStringLiteral("/metermonitor/journal.jsonl"));
    QList<QJsonObject> writes;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object[QStringLiteral("type")].toString() == QStringLiteral("write")) {
                writes << object;
            }
        }
    }
    return writes;
}

// What the dialog showed when its run ended.
struct Ended {
    QString status;
    QString report;
    int rows = 0;
    bool pollingStopped = false;
};

// What 然后写入仪表参数 asks: PT, CT and the wiring code; none: the group left off.
struct Job {
    int pt = 1;
    int ct = 1;
    int wiring = 0;
};

// Starts a run of `count` meters from `first`, waits for its end, then closes the dialog;
// `meanwhile` runs once the run has started.
ModalScript::Step RunDialog(int first, int count, Ended* ended, CMeterMonitorDlg& window,
                            std::function<void(CAssignAddressDlg&)> meanwhile = {},
                            std::optional<Job> job = std::nullopt) {
    return [=, &window](QWidget* modal) {
        auto* dlg = qobject_cast<CAssignAddressDlg*>(modal);
        QVERIFY(dlg != nullptr);
        dlg->findChild<QSpinBox*>(QStringLiteral("assignFirstAddress"))->setValue(first);
        dlg->findChild<QSpinBox*>(QStringLiteral("assignCount"))->setValue(count);
        if (job) {
            dlg->findChild<QGroupBox*>(QStringLiteral("assignJob"))->setChecked(true);
            dlg->findChild<QSpinBox*>(QStringLiteral("assignPt"))->setValue(job->pt);
            dlg->findChild<QSpinBox*>(QStringLiteral("assignCt"))->setValue(job->ct);
            auto* wiring = dlg->findChild<QComboBox*>(QStringLiteral("assignWiring"));
            wiring->setCurrentIndex(wiring->findData(job->wiring));
        }
        dlg->findChild<QPushButton*>(QStringLiteral("assignStart"))->click();
        QVERIFY(dlg->Running());
        ended->pollingStopped = !window.IsTimerActive(1) && window.IsTimerActive(2);
        if (meanwhile) {
            meanwhile(*dlg);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->Running(), 60000);
        ended->status = dlg->findChild<QLabel*>(QStringLiteral("assignStatus"))->text();
        ended->report = dlg->findChild<QLabel*>(QStringLiteral("assignReport"))->text();
        ended->rows = dlg->findChild<QTableWidget*>(QStringLiteral("assignTable"))->rowCount();
        dlg->findChild<QPushButton*>(QStringLiteral("assignClose"))->click();
    };
}

// The window on a fake line that logs every call, the meter waiting at address 1.
struct LoggedBench {
    VirtualClock clock;
    PortLog log{clock};
    LoggingClock loggingClock{clock, log};
    FakeSerialBackend backend{clock};
    MeterModel meter{MeterIdentity{1, 9600, 0}};
    CMeterMonitorDlg window{backend, loggingClock};
    ModalScript script;

    LoggedBench() {
        WireMainWindow(window);
        UseMeter(backend, &meter);
        backend.LogTo(&log);
        window.m_nBaudRate = 9600;
        window.m_nParity = 0;
        window.m_nCommPort = 1;
        window.OnInitDialog();
        window.m_nPollInterval = kBenchPollInterval;
        window.SetTimer(1, kBenchPollInterval);
        log.WatchBuffer(window.m_rxBuf, sizeof window.m_rxBuf);
        log.WatchState([this] { return window.IsTimerActive(1) ? "t1 on" : "t1 off"; });
        log.Clear();
    }
};

}  // namespace

class ConfigAssignTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") +
                      QStringLiteral("/metermonitor/journal.jsonl"));
    }

    void threeMetersOneAfterAnother() {
        CommandBench bench;
        JoiningLine line;
        line.Join();
        line.joinsLeft = 2;
        bench.backend.SetResponder(
            [&](const Bytes& frame, const LineSettings& host) { return line.Answer(frame, host); });
        Ended ended;
        bench.script.Then(RunDialog(11, 3, &ended, bench.window));
        bench.Run(&CMeterMonitorDlg::OnAssignAddresses);
        QVERIFY(bench.script.Done());
        QVERIFY(ended.pollingStopped);
        bench.VerifyPollingResumed();
        QCOMPARE(int{bench.window.m_bySlaveAddr}, 1);

        QCOMPARE(line.meters.size(), std::size_t{3});
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(int{line.meters[i].Identity().address}, 11 + static_cast<int>(i));
        }
        // The address-change frames, each followed by the settings read at the new address.
        const auto& sent = bench.backend.Sent();
        std::vector<Bytes> writes;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (IsWrite(sent[i])) {
                writes.push_back(sent[i]);
                QVERIFY(i + 1 < sent.size());
                QCOMPARE(int{sent[i + 1][0]}, int{sent[i][5]});
                QCOMPARE(int{sent[i + 1][1]}, int{kFnReadHolding});
            }
        }
        QVERIFY(writes ==
                (std::vector<Bytes>{AddressWrite(11), AddressWrite(12), AddressWrite(13)}));

        QCOMPARE(ended.rows, 3);
        QVERIFY2(ended.status.contains(QStringLiteral("已设置 3 台仪表：地址 11,12,13")),
                 qPrintable(ended.status));
        QVERIFY2(ended.report.contains(QStringLiteral("--address 11,12,13")),
                 qPrintable(ended.report));
        const QList<QJsonObject> journal = JournalWrites();
        QCOMPARE(journal.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject& w = journal[i];
            QCOMPARE(w[QStringLiteral("kind")].toString(), QStringLiteral("address"));
            QCOMPARE(w[QStringLiteral("value")].toInt(), 11 + i);
            QVERIFY(w[QStringLiteral("confirmed")].toBool());
            QCOMPARE(w[QStringLiteral("before")].toObject()[QStringLiteral("address")].toInt(), 1);
            QCOMPARE(w[QStringLiteral("after")].toObject()[QStringLiteral("address")].toInt(),
                     11 + i);
        }
    }

    // Each exchange of a meter's turn as the window's commands make theirs: flush, request,
    // the fixed 300 ms, the collection; the write is the address change of 更改子机地址, sent
    // to address 1 and confirmed from it; polling stopped from the start to the end.
    void aMetersExchangesAreTheWindowsOwn() {
        LoggedBench bench;
        Ended ended;
        bench.script.Then([&](QWidget* modal) {
            bench.log.Note("dialog");
            RunDialog(11, 1, &ended, bench.window)(modal);
        });
        bench.script.Start();
        bench.window.OnAssignAddresses();
        QVERIFY(bench.script.Done());
        QStringList lines;
        for (const std::string& line : bench.log.Lines()) {
            lines << QString::fromStdString(line);
        }
        const QStringList expected = {
            QStringLiteral("0: dialog (t1 off)"),
            QStringLiteral("0: read 0 (t1 off)"),
            QStringLiteral("0: send 01 03 03 00 00 13 04 43 (t1 off)"),
            QStringLiteral("0: wait 300 (t1 off)"),
            QStringLiteral("300: collect 43 (t1 off)"),
            QStringLiteral("300: read 0 (t1 off)"),
            QStringLiteral("300: send 01 06 00 00 00 0B C8 0D (t1 off)"),
            QStringLiteral("300: wait 300 (t1 off)"),
            QStringLiteral("600: collect 8 (t1 off)"),
            QStringLiteral("600: read 0 (t1 off)"),
            QStringLiteral("600: send 0B 03 03 00 00 13 04 E9 (t1 off)"),
            QStringLiteral("600: wait 300 (t1 off)"),
            QStringLiteral("900: collect 43 (t1 off)"),
        };
        QCOMPARE(lines, expected);
        QVERIFY(bench.window.IsTimerActive(1));
        QCOMPARE(int{bench.meter.Identity().address}, 11);
    }

    // After its address each meter gets the parameters it does not hold, each with 仪表设置's
    // frame at its new address and read back there; a refusal ends the run naming the meter.
    void theParametersFollowEachAddress_data() {
        QTest::addColumn<int>("refused");  // a register the second meter refuses; 0 none
        QTest::newRow("both meters") << 0;
        QTest::newRow("the second refuses the CT") << int{reg::kCt};
    }

    void theParametersFollowEachAddress() {
        QFETCH(int, refused);
        CommandBench bench;
        JoiningLine line;
        line.Join();
        line.meters.back().SetRegister(meter::kSystemBlock + meter::kSysCt, 50);  // held already
        if (refused != 0) {
            line.faults.refused.push_back(static_cast<std::uint16_t>(refused));
        }
        line.joinsLeft = 1;
        bench.backend.SetResponder(
            [&](const Bytes& frame, const LineSettings& host) { return line.Answer(frame, host); });
        Ended ended;
        bench.script.Then(RunDialog(11, 2, &ended, bench.window, {}, Job{100, 50, 2}));
        bench.Run(&CMeterMonitorDlg::OnAssignAddresses);
        QVERIFY(bench.script.Done());
        bench.VerifyPollingResumed();

        std::vector<Bytes> writes;
        for (const Bytes& frame : bench.backend.Sent()) {
            if (frame.size() > 1 && (frame[1] == kFnWriteSingle || frame[1] == kFnWriteMultiple)) {
                writes.push_back(frame);
            }
        }
        const auto ratio = [](std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
            std::uint8_t frame[kTxFrameSize] = {};
            return Bytes(frame, frame + BuildWriteTwo(frame, address, reg, value, 0));
        };
        const auto single = [](std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
            std::uint8_t frame[kTxFrameSize] = {};
            return Bytes(frame, frame + BuildWriteSingle(frame, address, reg, value));
        };
        std::vector<Bytes> expected = {
            AddressWrite(11), ratio(11, reg::kPt, 100), single(11, reg::kWiring, 2),
            AddressWrite(12), ratio(12, reg::kPt, 100), ratio(12, reg::kCt, 50)};
        if (refused == 0) {
            expected.push_back(single(12, reg::kWiring, 2));
        }
        QCOMPARE(writes, expected);
        QCOMPARE(line.meters[0].Pt(), std::uint16_t{100});
        QCOMPARE(int{line.meters[0].Wiring()}, 2);
        const QList<QJsonObject> journal = JournalWrites();
        QCOMPARE(journal.size(), static_cast<int>(expected.size()));
        // Each line's before is the meter as it was just before that write.
        QCOMPARE(journal[1][QStringLiteral("before")].toObject()[QStringLiteral("address")].toInt(),
                 11);
        QCOMPARE(journal[1][QStringLiteral("after")].toObject()[QStringLiteral("pt")].toInt(), 100);
        QCOMPARE(journal[2][QStringLiteral("before")].toObject()[QStringLiteral("pt")].toInt(),
                 100);
        if (refused == 0) {
            QCOMPARE(ended.rows, 2);
            QCOMPARE(line.meters[1].Ct(), std::uint16_t{50});
            QVERIFY2(ended.status.contains(QStringLiteral("地址 11,12")), qPrintable(ended.status));
        } else {
            QCOMPARE(ended.rows, 1);
            QVERIFY2(ended.status.startsWith(
                         QStringLiteral("第 2 台仪表（地址 12）的CT 变比没有写入：仪表返回异常 4")),
                     qPrintable(ended.status));
            QVERIFY(!journal.back()[QStringLiteral("confirmed")].toBool());
        }
    }

    void twoMetersAtAddressOneAreNotWritten() {
        CommandBench bench;
        JoiningLine line;
        line.Join();
        line.Join();
        bench.backend.SetResponder(
            [&](const Bytes& frame, const LineSettings& host) { return line.Answer(frame, host); });
        Ended ended;
        QString seen;
        bench.script.Then(RunDialog(11, 1, &ended, bench.window, [&](CAssignAddressDlg& dlg) {
            auto* status = dlg.findChild<QLabel*>(QStringLiteral("assignStatus"));
            QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("两台仪表")), 30000);
            seen = status->text();
            dlg.findChild<QPushButton*>(QStringLiteral("assignCancel"))->click();
        }));
        bench.Run(&CMeterMonitorDlg::OnAssignAddresses);
        QVERIFY(bench.script.Done());
        QCOMPARE(seen, QStringLiteral("地址 1 上有两台仪表？请一次只连接一台。没有写入任何设置。"));
        for (const Bytes& frame : bench.backend.Sent()) {
            QVERIFY(!IsWrite(frame));
        }
        QCOMPARE(ended.rows, 0);
        QVERIFY2(ended.status.startsWith(QStringLiteral("已取消。")), qPrintable(ended.status));
        QVERIFY(JournalWrites().isEmpty());
        bench.VerifyPollingResumed();
    }

    void aRefusedAddressEndsTheRunNamingTheMeter() {
        CommandBench bench;
        JoiningLine line;
        line.faults.refused.push_back(reg::kAddress);
        line.Join();
        bench.backend.SetResponder(
            [&](const Bytes& frame, const LineSettings& host) { return line.Answer(frame, host); });
        Ended ended;
        bench.script.Then(RunDialog(11, 0, &ended, bench.window));
        bench.Run(&CMeterMonitorDlg::OnAssignAddresses);
        QVERIFY(bench.script.Done());
        QVERIFY2(ended.status.startsWith(QStringLiteral(
                     "第 1 台仪表（地址 1，将设为 11）拒绝了新地址：仪表返回异常 4")),
                 qPrintable(ended.status));
        QCOMPARE(ended.rows, 0);
        const QList<QJsonObject> journal = JournalWrites();
        QCOMPARE(journal.size(), 1);
        QVERIFY(!journal[0][QStringLiteral("confirmed")].toBool());
        QCOMPARE(int{line.meters[0].Identity().address}, 1);
        bench.VerifyPollingResumed();
    }
};

MM_QTEST_MAIN(ConfigAssignTest, Language::Chinese)
#include "config_assign_test.moc"
