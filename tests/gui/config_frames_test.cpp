// SPDX-License-Identifier: GPL-3.0-or-later
// The requests of every configuration command, byte for byte, against the worked frames
// (frames without a worked example are closed with the test's own CRC).

#include <QTest>

#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

struct FrameCase {
    const char* name;
    int baud;  // host and meter at start
    std::function<void(CommandBench&)> drive;
    QStringList frames;
};

void AnswerBoxes(CommandBench& bench, int boxes) {
    for (int i = 0; i < boxes; ++i) {
        bench.script.AnswerBox(QMessageBox::Ok);
    }
}

void CommSettings(CommandBench& bench, int radio) {
    bench.script.Then(Answer({.clicks = {radio}}));
    AnswerBoxes(bench, 1);
    bench.Run(&CMeterMonitorDlg::OnCommSettings);
}

void MeterSettings(CommandBench& bench, const char* pt, const char* ct, int wiringRadio) {
    bench.script.Then(
        Answer({.texts = {{IDC_PT, QString::fromLatin1(pt)}, {IDC_CT, QString::fromLatin1(ct)}},
                .clicks = {wiringRadio}}));
    AnswerBoxes(bench, 1);
    bench.Run(&CMeterMonitorDlg::OnMeterSettings);
}

const std::vector<FrameCase>& Cases() {
    static const std::vector<FrameCase> cases = {
        {"baud 19200 -> 9600",
         19200,
         [](CommandBench& b) { CommSettings(b, IDC_BAUD_9600); },
         {WorkedHex("baud 9600")}},
        {"baud 9600 -> 19200",
         9600,
         [](CommandBench& b) { CommSettings(b, IDC_BAUD_19200); },
         {WorkedHex("baud 19200")}},
        {"odd parity",
         9600,
         [](CommandBench& b) { CommSettings(b, IDC_PARITY_ODD); },
         {WorkedHex("parity odd")}},
        {"even parity",
         9600,
         [](CommandBench& b) { CommSettings(b, IDC_PARITY_EVEN); },
         {WorkedHex("parity even")}},
        {"PT 100, CT 5, wiring 3",
         9600,
         [](CommandBench& b) { MeterSettings(b, "100", "5", IDC_WIRING_0 + 3); },
         {WorkedHex("PT 100"), WorkedHex("CT 5"), WorkedHex("wiring 3")}},
        {"PT 1, CT 64000, wiring 0",
         9600,
         [](CommandBench& b) { MeterSettings(b, "1", "64000", IDC_WIRING_0); },
         {HexWithCrc("01 10 00 0E 00 02 04 00 01 00 00"), WorkedHex("CT 64000"),
          WorkedHex("wiring 0")}},
        {"PT 64000",
         9600,
         [](CommandBench& b) { MeterSettings(b, "64000", "5", IDC_WIRING_0 + 3); },
         {HexWithCrc("01 10 00 0E 00 02 04 FA 00 00 00"), WorkedHex("CT 5"),
          WorkedHex("wiring 3")}},
        {"address 1 -> 5",
         9600,
         [](CommandBench& b) {
             b.script.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("5")}}}));
             b.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
         },
         {WorkedHex("address 1 to 5")}},
        {"accuracy flag 0 -> 1",
         9600,
         [](CommandBench& b) {
             b.window.m_byAccuracy = 0;
             b.script.AnswerBox(QMessageBox::Yes);
             b.Run(&CMeterMonitorDlg::OnToggleAccuracy);
         },
         {WorkedHex("accuracy 1")}},
        {"accuracy flag 1 -> 0",
         9600,
         [](CommandBench& b) {
             b.window.m_byAccuracy = 1;
             b.script.AnswerBox(QMessageBox::Yes);
             b.Run(&CMeterMonitorDlg::OnToggleAccuracy);
         },
         {WorkedHex("accuracy 0")}},
        {"energy clear", 9600,
         [](CommandBench& b) {
             b.script.AnswerBox(QMessageBox::Yes);
             b.Run(&CMeterMonitorDlg::OnClearEnergy);
         },
         WorkedHexSequence("energy clear")},
        {"factory initialisation", 9600,
         [](CommandBench& b) {
             b.script.AnswerBox(QMessageBox::Yes);
             AnswerBoxes(b, 1);
             b.Run(&CMeterMonitorDlg::OnFactoryInit);
         },
         WorkedHexSequence("factory initialisation")},
        {"Urg refresh",
         9600,
         [](CommandBench& b) {
             AnswerBoxes(b, 1);
             b.Run(&CMeterMonitorDlg::OnRefreshUrg);
         },
         {WorkedHex("multiplier read")}},
    };
    return cases;
}

}  // namespace

class ConfigFramesTest : public QObject {
    Q_OBJECT
private slots:
    void requests_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < Cases().size(); ++i) {
            QTest::newRow(Cases()[i].name) << static_cast<int>(i);
        }
    }

    void requests() {
        QFETCH(int, row);
        const FrameCase& c = Cases()[static_cast<std::size_t>(row)];
        CommandBench bench(c.baud);
        c.drive(bench);
        QCOMPARE(SentHex(bench.backend), c.frames);
        QVERIFY(bench.script.Done());
        bench.VerifyPollingResumed();
    }
};

MM_QTEST_MAIN(ConfigFramesTest, Language::Chinese)
#include "config_frames_test.moc"
