// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a real port that another program holds: the one message names the holder,
// in both languages, and the port stays closed.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <csignal>

#include "app/MainWindowWiring.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/VirtualClock.h"

// Checks that opening the window on a device another process holds gives exactly one message
// naming that process. For each language row, init() makes a pseudo-terminal and forks a child
// that keeps its slave side open, the test starts the window on that path, and cleanup() ends the
// child. The path and process id in the members tie the three together.
class BusyPortTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void heldPortIsRefusedNamingTheHolder_data();
    void heldPortIsRefusedNamingTheHolder();

private:
    int m_master = -1;
    QString m_slave;
    pid_t m_holder = -1;
};

void BusyPortTest::init() {
    int slave = -1;
    char name[256] = {};
    QCOMPARE(::openpty(&m_master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    m_slave = QString::fromLocal8Bit(name);
    // `sleep` holds the device on its descriptor 3, as a poller that takes no lock would.
    m_holder = ::fork();
    // bash opens the path passed as $0 on descriptor 3, then exec replaces it with sleep. The
    // process id therefore stays the one fork returned.
    if (m_holder == 0) {
        ::close(m_master);
        ::execlp("bash", "bash", "-c", "exec 3<>\"$0\"; exec sleep 60", name, nullptr);
        ::_exit(127);
    }
    const QString comm = QStringLiteral("/proc/%1/comm").arg(m_holder);
    const QString fd = QStringLiteral("/proc/%1/fd/3").arg(m_holder);
    // Waits until the child is named sleep and has the device open; starting the window earlier
    // could find the port free or bash as its holder.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(comm);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "sleep\n" &&
                   QFile::symLinkTarget(fd) == m_slave;
        }(),
        5000);
}

void BusyPortTest::cleanup() {
    if (m_holder > 0) {
        ::kill(m_holder, SIGKILL);
        ::waitpid(m_holder, nullptr, 0);
        // Marks the child as reaped, so its number is not signalled again.
        m_holder = -1;
    }
    ::close(m_master);
    // The English row changes a process-wide setting, so the starting language is restored.
    UseLanguage(Language::Chinese);
}

void BusyPortTest::heldPortIsRefusedNamingTheHolder_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("named");
    QTest::newRow("chinese") << int(Language::Chinese)
                             << QStringLiteral("：它正被 sleep（进程号 %1）占用。\n请先停止该程序");
    QTest::newRow("english") << int(Language::English)
                             << QStringLiteral(
                                    ": it is in use by sleep (pid %1).\nStop that program");
}

void BusyPortTest::heldPortIsRefusedNamingTheHolder() {
    QFETCH(int, language);
    QFETCH(QString, named);
    QVERIFY(UseLanguage(Language(language)));
    PosixSerialPort port;
    VirtualClock clock;
    CMeterMonitorDlg window(port, clock);
    WireMainWindow(window);
    window.m_strCommPath = m_slave;
    window.m_bySlaveAddr = 1;
    ModalScript script;
    script.AnswerBox();
    script.Start();
    QVERIFY(window.OnInitDialog());
    QCOMPARE(script.Texts().size(), 1);
    const QString text = script.Texts().first();
    // The %1 in the expected text takes the real process id, so the message must name this very
    // child.
    QVERIFY2(text.contains(m_slave) && text.contains(named.arg(m_holder)), qPrintable(text));
    QVERIFY(!port.IsOpen());
}

MM_QTEST_MAIN(BusyPortTest, Language::Chinese)
#include "monitor_busy_port_test.moc"
