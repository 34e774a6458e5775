// SPDX-License-Identifier: GPL-3.0-or-later
// The main window polling through a gateway on the network (metersim --tcp, real clock, the
// program's own backend): the summary names the gateway, and a gateway killed and started
// again at the same address costs one message, then polling goes on by itself.

#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "link/Clock.h"
#include "link/LineBackend.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "res/resource.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms) {
        QTest::qWait(20);
    }
    return done();
}

std::vector<std::string> GatewayOptions(bool mbap, const std::string& port) {
    std::vector<std::string> options{"--tcp", port};
    if (mbap) {
        options.push_back("--mbap");
    }
    return options;
}

}  // namespace

class MonitorGatewayTest : public QObject {
    Q_OBJECT
private slots:
    void gatewayRestartedWhileThePollsGoOn_data() {
        QTest::addColumn<bool>("mbap");
        QTest::newRow("rtu over tcp") << false;
        QTest::newRow("modbus tcp") << true;
    }

    void gatewayRestartedWhileThePollsGoOn() {
        QFETCH(bool, mbap);
        auto gateway = std::make_unique<Metersim>(GatewayOptions(mbap, "0"));
        const std::string url = gateway->FirstLine();
        QVERIFY(!url.empty());
        const std::string port = url.substr(url.rfind(':') + 1);

        // As the program builds its line: a connect never outlasts a tick.
        LineBackend backend(200);
        SteadyClock clock;
        CMeterMonitorDlg w{backend, clock};
        w.m_strCommPath = QString::fromStdString(url);
        w.m_nCommPort = 0;
        w.m_nBaudRate = 9600;
        w.m_nParity = 0;
        w.OnInitDialog();
        w.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
        w.UpdateData(true, false);
        QVERIFY(backend.IsOpen());
        const QString summary =
            QStringLiteral("网关: 127.0.0.1:%1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验")
                .arg(QString::fromStdString(port));
        QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY), summary);

        ModalScript boxes;
        for (int i = 0; i < 3; ++i) {
            boxes.AnswerBox();
        }
        boxes.Start();
        w.OnRunStop();
        QVERIFY(WaitFor([&] { return w.m_nReplyCount >= 2; }));

        gateway.reset();  // killed
        QVERIFY(WaitFor([&] { return boxes.Texts().size() >= 1; }));
        QVERIFY2(boxes.Texts().front().contains(
                     QStringLiteral("网关 %1 断开了连接").arg(QString::fromStdString(url))),
                 qPrintable(boxes.Texts().front()));
        // Ticks go on while it is away: failed polls, each tick one quiet attempt.
        const long long ticks = w.m_nTickCount;
        QVERIFY(WaitFor([&] { return w.m_nTickCount >= ticks + 3; }));
        QVERIFY(w.PortLost());
        const long long replies = w.m_nReplyCount;
        w.SetDlgItemText(IDC_PORT_SUMMARY, QString());

        gateway = std::make_unique<Metersim>(GatewayOptions(mbap, port));
        QCOMPARE(gateway->FirstLine(), url);
        QVERIFY(WaitFor([&] { return w.m_nReplyCount >= replies + 2; }));
        QVERIFY(!w.PortLost());
        QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        QCOMPARE(boxes.Texts().size(), 1);
        w.DestroyWindow();
    }
};

MM_QTEST_MAIN(MonitorGatewayTest, Language::Chinese)
#include "monitor_gateway_test.moc"
