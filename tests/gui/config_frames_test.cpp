// The requests of every configuration command, byte for byte, against the worked frames
// (CRCs of the rows without a worked example come from an independent CRC-16 routine).

#include <QTest>

#include "config_bench.h"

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
         {"01 06 00 08 00 03 48 09"}},
        {"baud 9600 -> 19200",
         9600,
         [](CommandBench& b) { CommSettings(b, IDC_BAUD_19200); },
         {"01 06 00 08 00 04 09 CB"}},
        {"odd parity",
         9600,
         [](CommandBench& b) { CommSettings(b, IDC_PARITY_ODD); },
         {"01 06 00 06 00 02 E8 0A"}},
        {"even parity",
         9600,
         [](CommandBench& b) { CommSettings(b, IDC_PARITY_EVEN); },
         {"01 06 00 06 00 01 A8 0B"}},
        {"PT 100, CT 5, wiring 3",
         9600,
         [](CommandBench& b) { MeterSettings(b, "100", "5", IDC_WIRING_0 + 3); },
         {"01 10 00 0E 00 02 04 00 64 00 00 33 FC", "01 10 00 12 00 02 04 00 05 00 00 63 7B",
          "01 06 00 02 00 03 68 0B"}},
        {"PT 1, CT 64000, wiring 0",
         9600,
         [](CommandBench& b) { MeterSettings(b, "1", "64000", IDC_WIRING_0); },
         {"01 10 00 0E 00 02 04 00 01 00 00 23 E3", "01 10 00 12 00 02 04 FA 00 00 00 43 A2",
          "01 06 00 02 00 00 28 0A"}},
        {"PT 64000",
         9600,
         [](CommandBench& b) { MeterSettings(b, "64000", "5", IDC_WIRING_0 + 3); },
         {"01 10 00 0E 00 02 04 FA 00 00 00 42 FB", "01 10 00 12 00 02 04 00 05 00 00 63 7B",
          "01 06 00 02 00 03 68 0B"}},
        {"address 1 -> 5",
         9600,
         [](CommandBench& b) {
             b.script.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("5")}}}));
             b.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
         },
         {"01 06 00 00 00 05 49 C9"}},
        {"accuracy flag 0 -> 1",
         9600,
         [](CommandBench& b) {
             b.window.m_byAccuracy = 0;
             b.Run(&CMeterMonitorDlg::OnToggleAccuracy);
         },
         {"01 06 00 22 00 01 E8 00"}},
        {"accuracy flag 1 -> 0",
         9600,
         [](CommandBench& b) {
             b.window.m_byAccuracy = 1;
             b.Run(&CMeterMonitorDlg::OnToggleAccuracy);
         },
         {"01 06 00 22 00 00 29 C0"}},
        {"energy clear",
         9600,
         [](CommandBench& b) {
             b.script.AnswerBox(QMessageBox::Yes);
             b.Run(&CMeterMonitorDlg::OnClearEnergy);
         },
         {"01 06 00 04 00 01 09 CB", "01 06 00 1A 00 00 A8 0D", "01 06 00 1C 00 00 48 0C",
          "01 06 00 04 00 00 C8 0B"}},
        {"factory initialisation",
         9600,
         [](CommandBench& b) {
             AnswerBoxes(b, 1);
             b.Run(&CMeterMonitorDlg::OnFactoryInit);
         },
         {"01 06 00 02 00 00 28 0A", "01 06 00 04 00 01 09 CB", "01 06 00 1A 00 00 A8 0D",
          "01 06 00 1C 00 00 48 0C", "01 06 00 1E 00 00 E9 CC", "01 06 00 20 00 03 C8 01",
          "01 06 00 08 00 03 48 09", "01 06 00 06 00 00 69 CB", "01 06 00 00 00 01 48 0A"}},
        {"Urg refresh",
         9600,
         [](CommandBench& b) {
             AnswerBoxes(b, 1);
             b.Run(&CMeterMonitorDlg::OnRefreshUrg);
         },
         {"01 03 03 0A 00 01 A4 4C"}},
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
        QCOMPARE(bench.SentHex(), c.frames);
        QVERIFY(bench.script.Done());
        bench.VerifyPollingResumed();
    }
};

QTEST_MAIN(ConfigFramesTest)
#include "config_frames_test.moc"
