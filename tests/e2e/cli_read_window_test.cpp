// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl read --format json against the simulated meter, compared with what the main
// window shows for the same meter state: the same texts, and values in their base units.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstdint>
#include <functional>
#include <string>

#include "meter/MeasurementDecoder.h"
#include "meter/MeterMap.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"

using Setup = std::function<void(MeterModel&)>;
Q_DECLARE_METATYPE(Setup)

class CliReadWindowTest : public QObject {
    Q_OBJECT
private slots:
    void jsonTextsAreTheWindowsTexts_data();
    void jsonTextsAreTheWindowsTexts();
};

void CliReadWindowTest::jsonTextsAreTheWindowsTexts_data() {
    QTest::addColumn<Setup>("setup");
    QTest::newRow("as started") << Setup([](MeterModel&) {});
    QTest::newRow("PT 100, CT 5") << Setup([](MeterModel& m) {
        m.SetRegister(meter::kSystemBlock + meter::kSysPt, 100);
        m.SetRegister(meter::kSystemBlock + meter::kSysCt, 5);
    });
    QTest::newRow("large ratios, power flowing back") << Setup([](MeterModel& m) {
        m.SetRegister(meter::kSystemBlock + meter::kSysPt, 6500);
        m.SetRegister(meter::kSystemBlock + meter::kSysCt, 200);
        m.SetRegister(28, 0xF000);  // total active power negative
        m.SetRegister(5, 0x8000);   // the lowest power factor
        m.SetEnergy(1, 0xFFFFFFFFu);
    });
}

void CliReadWindowTest::jsonTextsAreTheWindowsTexts() {
    QFETCH(Setup, setup);
    MeterSimulator sim;
    std::string error;
    QVERIFY2(sim.Start(&error), error.c_str());
    MeterModel state;
    sim.WithModel([&](MeterModel& m) {
        m.SetFrozen(true);
        setup(m);
        state = m;
    });

    const CliRun run = Meterctl({"read", "--port", sim.DevicePath(), "--format", "json"});
    QCOMPARE(run.status, 0);
    QJsonParseError parseError{};
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    const QJsonObject settings = root["settings"].toObject();
    QCOMPARE(settings["pt"].toInt(), int{state.Pt()});
    QCOMPARE(settings["ct"].toInt(), int{state.Ct()});
    const QJsonObject quantities = root["quantities"].toObject();
    QCOMPARE(quantities.size(), 34);

    // The window polls a meter in the same state on the fake line.
    MonitorBench bench;
    bench.meter = state;
    bench.Open(1);
    bench.window.OnTimer(1);

    std::uint8_t data[2 * meter::kMeasureRegisters];
    for (std::uint16_t r = 0; r < meter::kMeasureRegisters; ++r) {
        data[2 * r] = static_cast<std::uint8_t>(state.Register(r) >> 8);
        data[2 * r + 1] = static_cast<std::uint8_t>(state.Register(r) & 0xFF);
    }
    for (const Measurement& m : DecodeMeasurementBlock(data, state.Pt(), state.Ct(), 4)) {
        const QJsonObject q = quantities[QString::fromUtf8(m.key)].toObject();
        QVERIFY2(!q.isEmpty(), m.key);
        QCOMPARE(q["text"].toString(), bench.Text(m.id));
        QCOMPARE(q["value"].toDouble(), m.value);
        QCOMPARE(q["unit"].toString(), QString::fromUtf8(m.unit));
        if (std::string(m.key).find("_reverse") != std::string::npos) {
            QVERIFY(q["value"].toDouble() >= 0.0);
            QVERIFY(q["text"].toString().startsWith('-'));
        }
    }
}

MM_QTEST_MAIN(CliReadWindowTest, Language::Chinese)
#include "cli_read_window_test.moc"
