// SPDX-License-Identifier: GPL-3.0-or-later
// The log file of a program polling the simulated meter that is killed at a random moment:
// every row in the file is whole, and a restart appends to it.

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "app/MainWindowWiring.h"
#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MonitorViews.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CsvFields.h"

namespace {

constexpr const char* kChildOption = "--log-child";
// time, ok, reason, reason_text, 12 settings, the power scale, 34 values.
constexpr int kColumns = 4 + 12 + 1 + 34;
constexpr int kFirstValue = 17;

// The child: polls the simulated meter back to back and logs every tick until killed.
int RunLoggingChild(int argc, char** argv, const QString& path) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    MeterSimulator sim(MeterIdentity{1, 19200, 0});
    std::string error;
    if (!sim.Start(&error)) {
        return 2;
    }
    PosixSerialPort port;
    SteadyClock clock;
    CMeterMonitorDlg window(port, clock);
    WireMainWindow(window);
    window.m_strCommPath = QString::fromStdString(sim.DevicePath());
    window.m_nBaudRate = 19200;
    window.m_bySlaveAddr = 1;
    window.OnInitDialog();
    if (!window.Views().StartLog(path)) {
        return 3;
    }
    window.OnRunStop();
    return app.exec();
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of a line, as QByteArrays.
QList<QByteArray> Fields(const QByteArray& line) {
    QList<QByteArray> fields;
    for (const std::string& field : CsvFields(line.toStdString())) {
        fields.append(QByteArray::fromStdString(field));
    }
    return fields;
}

int Rows(const QString& path) {
    return static_cast<int>(Contents(path).count('\n')) - 1;
}

}  // namespace

class LogE2eTest : public QObject {
    Q_OBJECT
private slots:
    void everyRowWholeAfterAKill();
};

void LogE2eTest::everyRowWholeAfterAKill() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    int rows = 0;
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildOption), path});
        QVERIFY(child.waitForStarted());
        QVERIFY2(QTest::qWaitFor([&] { return Rows(path) >= rows + 3; }, 30000),
                 qPrintable(QString::fromUtf8(Contents(path))));
        // Anywhere in a tick: during a wait, while the row is written, between ticks.
        QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(1200)));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray text = Contents(path);
        QVERIFY(text.endsWith('\n'));
        const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
        QVERIFY(lines.size() > rows + 3);
        QVERIFY(lines[0].startsWith("time,ok,reason,reason_text,address,"));
        QCOMPARE(Fields(lines[0]).size(), kColumns);
        for (int i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = Fields(lines[i]);
            QCOMPARE(fields.size(), kColumns);
            QVERIFY2(!lines[i].startsWith("time,"), "the header once only");
            bool ok = false;
            fields[kFirstValue].toDouble(&ok);
            QVERIFY2(ok, lines[i].constData());
            QCOMPARE(fields[1], QByteArray("1"));
            QVERIFY(fields[2].isEmpty());
        }
        rows = static_cast<int>(lines.size()) - 1;
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildOption) == 0) {
        return RunLoggingChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    LogE2eTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "monitor_log_e2e_test.moc"
