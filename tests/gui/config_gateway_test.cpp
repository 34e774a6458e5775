// SPDX-License-Identifier: GPL-3.0-or-later
// The settings commands with a gateway on the network for a port, on the fake line: the port
// field takes its address, nothing is applied on this computer but the address, and 通讯设置
// asks before it moves the meter's line behind the gateway.

#include <QTest>

#include "app/CCommSettingsDlg.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

const std::string kGateway = "tcp://127.0.0.1:1502";

QString GatewaySummary(int baud, const char* parityLine) {
    return QStringLiteral("网关: 127.0.0.1:1502 \r\n\r\n波特率: %1 \r\n\r\n").arg(baud) +
           QString::fromUtf8(parityLine);
}

// The bench's window moved onto the gateway, as 仅更改本机串口 would leave it.
void OnGateway(CommandBench& bench) {
    bench.window.TakePort(PortChoice{0, kGateway, 9600, 0});
    QVERIFY(bench.window.ReopenTakenPort());
    bench.backend.ClearSent();
}

}  // namespace

class ConfigGatewayTest : public QObject {
    Q_OBJECT
private slots:
    // The address typed into the port field of 仅更改本机串口 is the port the line opens;
    // the baud rate and parity chosen are the gateway's serial side, and nothing goes out.
    void localPortTakesTheGatewaysAddress() {
        CommandBench bench;
        QList<PortChoice> opened;
        connect(&bench.window, &CMeterMonitorDlg::PortOpened, this,
                [&](const PortChoice& port) { opened << port; });
        bench.script.Then(
            Answer({.texts = {{IDC_COMM_PORT, QString::fromStdString("  " + kGateway + " ")}},
                    .clicks = {IDC_BAUD_19200, IDC_PARITY_EVEN}}));
        bench.Run(&CMeterMonitorDlg::OnLocalPortSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(bench.script.Texts().isEmpty());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.backend.Device(), kGateway);
        QCOMPARE(bench.window.m_strCommPath, QString::fromStdString(kGateway));
        QCOMPARE(bench.window.m_nBaudRate, 19200);
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 GatewaySummary(19200, texts::kParityEven));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].path, kGateway);
        bench.VerifyPollingResumed();
    }

    // Rows: the answer to the question, what goes to the meter, and what the host takes.
    void commSettingsAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("baud");
        QTest::newRow("yes: written, the host follows")
            << int(QMessageBox::Yes) << QStringList{WorkedHex("baud 19200")} << 19200;
        QTest::newRow("no: nothing written, nothing changed")
            << int(QMessageBox::No) << QStringList{} << 9600;
    }

    void commSettingsAsksFirst() {
        QFETCH(int, answer);
        QFETCH(QStringList, frames);
        QFETCH(int, baud);
        CommandBench bench;
        OnGateway(bench);
        const int opens = bench.backend.OpenCount();
        bench.script.Then(Answer({.clicks = {IDC_BAUD_19200}}));
        bench.script.AnswerBox(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::Yes) {
            bench.script.AnswerBox();
        }
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        const QStringList texts = bench.script.Texts();
        QVERIFY(!texts.isEmpty());
        QVERIFY2(texts[0].startsWith(QStringLiteral("仪表经网关 127.0.0.1:1502 连接。写入后仪表将以"
                                                    "波特率 19200、校验位:无校验 通讯")),
                 qPrintable(texts[0]));
        QVERIFY(texts[0].contains(QStringLiteral("网关串口一侧也改成相同的设置")));
        QCOMPARE(SentHex(bench.backend), frames);
        QCOMPARE(bench.window.m_nBaudRate, baud);
        QCOMPARE(bench.backend.Device(), kGateway);
        QCOMPARE(bench.backend.OpenCount(), answer == QMessageBox::Yes ? opens + 1 : opens);
        if (answer == QMessageBox::Yes) {
            QCOMPARE(texts.mid(1), QStringList{QString::fromUtf8(texts::kBaudOk)});
        } else {
            QCOMPARE(texts.size(), 1);
        }
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 GatewaySummary(baud, texts::kParityNone));
        bench.VerifyPollingResumed();
    }

    // Without a new baud rate or parity nothing is asked; on a serial port nothing ever is
    // (the settings command's own tests hold its messages).
    void noQuestionWithoutALineChange() {
        CommandBench bench;
        OnGateway(bench);
        bench.script.Then(Answer({}));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(bench.script.Texts().isEmpty());
        QVERIFY(SentHex(bench.backend).isEmpty());
        bench.VerifyPollingResumed();
    }
};

MM_QTEST_MAIN(ConfigGatewayTest, Language::Chinese)
#include "config_gateway_test.moc"
