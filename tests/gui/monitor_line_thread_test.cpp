// SPDX-License-Identifier: GPL-3.0-or-later
// The window with its line on a thread of its own, the fake line paced in real time: what a
// user does while a tick or a command is on the wire waits its turn, and no box stops the line.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "app/MainWindowWiring.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "res/resource.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/MeterLine.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"

namespace {

constexpr int kWaitMs = 15000;
// The energy clear's writes, none collected.
constexpr int kClearWrites = 4;

struct ThreadedBench {
    VirtualClock clock{VirtualClock::Pace::Real};
    FakeSerialBackend backend{clock};
    MeterModel meter;
    CMeterMonitorDlg window{backend, clock, LineWorker::Mode::Threaded};

    explicit ThreadedBench(std::uint8_t meterAddress = 1)
        : meter(MeterIdentity{meterAddress, 9600, 0}) {
        WireMainWindow(window);
        UseMeter(backend, &meter);
        window.OnInitDialog();
        window.SetDlgItemText(IDC_SLAVE_ADDR, QString::number(meterAddress));
        window.UpdateData(true);
    }

    // The line idle and no timer to start it again: what it sent may be read.
    void Quiet() {
        window.KillTimer(1);
        window.KillTimer(2);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), kWaitMs);
    }

    void Click(int id) {
        QTest::mouseClick(qobject_cast<QPushButton*>(window.GetDlgItem(id)), Qt::LeftButton);
    }
};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The frames the host sent, by function code.
QList<int> Functions(const FakeSerialBackend& backend) {
    QList<int> out;
    for (const auto& frame : backend.Sent()) {
        out << (frame.size() > 1 ? frame[1] : -1);
    }
    return out;
}

// Calls `check` from the event loop every 10 ms until it returns true or the time is up;
// a box watched that way is then closed, so that the test fails rather than hangs.
void Every10Ms(QObject* context, std::function<bool()> check, int remainingMs = kWaitMs) {
    QTimer::singleShot(10, context, [context, check = std::move(check), remainingMs] {
        if (check()) {
            return;
        }
        if (remainingMs > 0) {
            Every10Ms(context, check, remainingMs - 10);
        } else if (auto* box = qobject_cast<QMessageBox*>(context)) {
            box->reject();
        }
    });
}

}  // namespace

class LineThreadTest : public QObject {
    Q_OBJECT
private slots:
    void stopDuringATickWaitsForIt();
    void commandDuringATickFollowsIt();
    void closingDuringATickLetsItEnd();
    void ticksDueDuringACommandWait();
    void portLostBoxDoesNotStopTheLine();
    void waitingClicksOpenOneBoxAtATime();
};

void LineThreadTest::stopDuringATickWaitsForIt() {
    ThreadedBench bench;
    CMeterMonitorDlg& w = bench.window;
    w.OnRunStop();
    QTRY_VERIFY_WITH_TIMEOUT(w.Busy(), kWaitMs);
    const long long before = w.m_nTickCount;
    bench.Click(IDC_RUN);
    // The caption answers at once; polling stops only once the tick in flight is shown.
    QCOMPARE(w.GetDlgItemText(IDC_RUN), Utf8(texts::kRun));
    QVERIFY(w.IsTimerActive(1));
    QCOMPARE(w.m_nTickCount, before);
    QTRY_VERIFY_WITH_TIMEOUT(!w.IsTimerActive(1), kWaitMs);
    QCOMPARE(w.m_nTickCount, before + 1);
    QCOMPARE(w.m_bRunning, 0);
    QCOMPARE(w.GetDlgItemText(IDC_RUN), Utf8(texts::kRun));
    bench.Quiet();
    QCOMPARE(w.m_nTickCount, before + 1);
    // Every tick ran whole: a settings read and a measurement read each.
    QCOMPARE(bench.backend.Sent().size(), std::size_t(2 * w.m_nTickCount));
}

void LineThreadTest::commandDuringATickFollowsIt() {
    ThreadedBench bench;
    CMeterMonitorDlg& w = bench.window;
    w.OnRunStop();
    QTRY_VERIFY_WITH_TIMEOUT(w.Busy(), kWaitMs);
    const long long before = w.m_nTickCount;
    long long ticksAtQuestion = -1;
    std::size_t framesAtQuestion = 0;
    ModalScript script;
    script.Then([&](QWidget* modal) {
        ticksAtQuestion = w.m_nTickCount;
        framesAtQuestion = bench.backend.Sent().size();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    script.Start();
    bench.Click(IDC_CLEAR_ENERGY);
    // The command waits for the tick in hand: its question comes after that tick is shown.
    QCOMPARE(w.m_nTickCount, before);
    QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kWaitMs);
    QCOMPARE(ticksAtQuestion, before + 1);
    QCOMPARE(framesAtQuestion, std::size_t(2 * (before + 1)));
    QTRY_VERIFY_WITH_TIMEOUT(w.IsTimerActive(1), kWaitMs);
    bench.Quiet();
    // The writes come after the tick's last read, back to back.
    const QList<int> functions = Functions(bench.backend);
    const int firstWrite = static_cast<int>(functions.indexOf(0x06));
    QCOMPARE(firstWrite, static_cast<int>(framesAtQuestion));
    for (int i = 0; i < firstWrite; ++i) {
        QCOMPARE(functions[i], 0x03);
    }
    QVERIFY(functions.mid(firstWrite, kClearWrites) == QList<int>(kClearWrites, 0x06));
}

void LineThreadTest::closingDuringATickLetsItEnd() {
    ThreadedBench bench;
    CMeterMonitorDlg& w = bench.window;
    w.show();
    w.OnRunStop();
    QTRY_VERIFY_WITH_TIMEOUT(w.Busy(), kWaitMs);
    const long long before = w.m_nTickCount;
    bench.Click(IDCANCEL);
    QVERIFY(w.isVisible());
    QVERIFY(bench.backend.IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kWaitMs);
    QCOMPARE(w.m_nTickCount, before + 1);
    QVERIFY(!w.Busy());
    QVERIFY(!bench.backend.IsOpen());
    QCOMPARE(bench.backend.Sent().size(), std::size_t(2 * w.m_nTickCount));
}

void LineThreadTest::ticksDueDuringACommandWait() {
    // A meter the scan does not reach soon, so the scan goes on throughout.
    ThreadedBench bench(200);
    CMeterMonitorDlg& w = bench.window;
    w.OnScanAddress();
    std::optional<std::size_t> framesAtQuestion;
    std::size_t framesAtAnswer = 0;
    ModalScript script;
    script.Then([&](QWidget* modal) {
        // Probes go on beneath the question: answer once two more have gone out. What the fake
        // line sent is read only between probes, when the line's thread leaves it alone.
        Every10Ms(modal, [&, modal] {
            if (w.TickInHand()) {
                return false;
            }
            if (!framesAtQuestion) {
                framesAtQuestion = bench.backend.Sent().size();
            }
            if (bench.backend.Sent().size() < *framesAtQuestion + 2) {
                return false;
            }
            framesAtAnswer = bench.backend.Sent().size();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
            return true;
        });
    });
    script.Start();
    bench.Click(IDC_CLEAR_ENERGY);
    QTRY_VERIFY_WITH_TIMEOUT(script.Done() && framesAtAnswer > 0, kWaitMs);
    // The five writes take longer than a scan period; a probe due meanwhile follows them.
    QTRY_VERIFY_WITH_TIMEOUT(
        !w.CommandInHand() && bench.backend.Sent().size() >= framesAtAnswer + 6, kWaitMs);
    bench.Quiet();
    const QList<int> functions = Functions(bench.backend);
    QVERIFY(framesAtAnswer >= *framesAtQuestion + 2);
    // A probe that fell due as the answer was given runs while the box goes, before the
    // command goes on: the box was still open. Then the writes, back to back, and the probe
    // that fell due during them.
    int at = static_cast<int>(framesAtAnswer);
    if (at < functions.size() && functions[at] == 0x03) {
        ++at;
    }
    QVERIFY2(functions.mid(at, kClearWrites) == QList<int>(kClearWrites, 0x06),
             qPrintable(QStringLiteral("from frame %1 on").arg(framesAtAnswer)));
    QCOMPARE(functions[at + kClearWrites], 0x03);
}

void LineThreadTest::portLostBoxDoesNotStopTheLine() {
    ModalGuard::Handled handled;  // the box is watched here, and left open for ticks
    ThreadedBench bench;
    CMeterMonitorDlg& w = bench.window;
    w.OnRunStop();
    QTRY_VERIFY_WITH_TIMEOUT(w.m_nTickCount >= 1, kWaitMs);
    // The adapter goes in the middle of whatever the line is doing.
    bench.backend.Unplug();
    const int opensBefore = bench.backend.OpenCount();
    int boxes = 0;
    long long ticksAtBox = -1;
    std::optional<int> closedWith;
    bool reopenedAtClose = false;
    QObject watcher;
    Every10Ms(&watcher, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return false;
        }
        ++boxes;
        ticksAtBox = w.m_nTickCount;
        QObject::connect(box, &QDialog::finished, [&](int result) {
            closedWith = result;
            reopenedAtClose = !w.PortLost() && bench.backend.OpenCount() > opensBefore;
        });
        // With the box open, polls are counted and the device is tried again each tick; then
        // it is back, and nobody answers the box: it goes by itself with the port's return.
        Every10Ms(box, [&] {
            if (w.m_nTickCount >= ticksAtBox + 3 && !bench.backend.Plugged()) {
                bench.backend.Replug();
            }
            return false;
        });
        return true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(closedWith.has_value(), 3 * kWaitMs);
    QCOMPARE(*closedWith, int(QDialog::Accepted));
    QVERIFY(reopenedAtClose);
    QTRY_VERIFY_WITH_TIMEOUT(w.m_nReplyCount >= ticksAtBox + 2, kWaitMs);
    bench.Quiet();
    QCOMPARE(boxes, 1);
    QVERIFY(bench.backend.IsOpen());
}

void LineThreadTest::waitingClicksOpenOneBoxAtATime() {
    ModalGuard::Handled handled;  // the boxes are answered here, each after two ticks
    ThreadedBench bench;
    CMeterMonitorDlg& w = bench.window;
    w.OnRunStop();
    QTRY_VERIFY_WITH_TIMEOUT(w.Busy(), kWaitMs);
    // Two clicks during a tick with an address out of range: each asks for a valid one.
    w.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("300"));
    bench.Click(IDC_RUN);
    bench.Click(IDC_RUN);
    int answered = 0;
    int mostAtOnce = 0;
    QPointer<QMessageBox> seen;
    QObject watcher;
    Every10Ms(&watcher, [&] {
        int open = 0;
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* b = qobject_cast<QMessageBox*>(widget); b != nullptr && b->isVisible()) {
                ++open;
                box = b;
            }
        }
        mostAtOnce = std::max(mostAtOnce, open);
        if (box != nullptr && box != seen) {
            seen = box;
            // Let two ticks end beneath the box (while polling still runs) before answering.
            const long long ticks = w.m_nTickCount;
            auto polls = std::make_shared<int>(0);
            Every10Ms(box, [&, box, ticks, polls] {
                // Answered in any case after a while: a box left open would hang the test.
                if (w.m_nTickCount < ticks + 2 && w.IsTimerActive(1) && ++*polls < 500) {
                    return false;
                }
                ++answered;
                box->button(QMessageBox::Ok)->click();
                return true;
            });
        }
        return answered >= 2;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered == 2, 3 * kWaitMs);
    QCOMPARE(mostAtOnce, 1);
    bench.Quiet();
}

MM_QTEST_MAIN(LineThreadTest, Language::Chinese)
#include "monitor_line_thread_test.moc"
