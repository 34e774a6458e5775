// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic view on the fake line and the virtual clock: the round trip and what each
// frame says on the worked frames, the whole frame in the tip, the copy and an expanded
// line, open frames among the lines at the bound, the late reply marked where it belonged,
// and the flush that ends a command.

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "monitor/MonitorViews.h"
#include "monitor/ObserverRelay.h"
#include "monitor/traffic/CachedTextDelegate.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficTable.h"
#include "monitor/traffic/TrafficView.h"
#include "res/Texts.h"
#include "tests/support/MeterLine.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/WorkedFrames.h"

namespace {

QString Cell(const TrafficModel& model, int row, int column, const QModelIndex& parent = {}) {
    return model.index(row, column, parent).data().toString();
}

QStringList Row(const TrafficModel& model, int row) {
    QStringList cells;
    for (int column = TrafficModel::What; column < TrafficModel::ColumnCount; ++column) {
        cells << Cell(model, row, column);
    }
    return cells;
}

struct TrafficBench {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    TrafficBench() {
        bench.Open(1);
        w.Views().OpenTraffic();
    }
    TrafficView& View() { return *w.Views().Traffic(); }
    const TrafficModel& Model() { return View().Model(); }
};

}  // namespace

class TrafficTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripAndSummaryOfAPollTick();
    void roundTripCostsAWakeUpPerArrivalNotPerMillisecond();
    void aRepaintLaysOutOnlyTheNewLines();
    void relayedExchangesComeTogetherWithTheTimeTheyEnded();
    void wholeFramesInTheTipTheCopyAndAnExpandedLine();
    void openFramesGoWithTheirLinesAtTheBound();
    void lateReplyMarkedWhereItBelonged();
    void aCommandsClosingFlushIsShown();
};

// The meter model answers one character at a time after 5 ms: the settings reply's last
// byte comes 5 + 50 ms after the request's end, the measurement reply's 5 + 100 ms.
void TrafficTest::roundTripAndSummaryOfAPollTick() {
    TrafficBench t;
    t.w.OnTimer(1);
    const TrafficModel& model = t.Model();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), int(TrafficModel::ColumnCount));
    QCOMPARE(model.headerData(TrafficModel::RoundTrip, Qt::Horizontal, Qt::DisplayRole).toString(),
             QString::fromUtf8(texts::kTrafficColumnRoundTrip));
    QCOMPARE(Row(model, 0), (QStringList{"发送", "8", "", "地址 1：读寄存器 0x0300 起 19 个",
                                         FormatHex(WorkedBytes("poll system block")).c_str()}));
    QCOMPARE(Row(model, 1).mid(0, 4),
             (QStringList{"接收", "43", "55 ms", "地址 1：19 个寄存器的数据"}));
    QCOMPARE(Row(model, 2).mid(0, 4), (QStringList{"结果", "", "", "在偏移 0 处找到应答"}));
    QCOMPARE(Row(model, 3).mid(0, 4),
             (QStringList{"发送", "8", "", "地址 1：读寄存器 0x0000 起 41 个"}));
    QCOMPARE(Row(model, 4).mid(0, 4),
             (QStringList{"接收", "87", "105 ms", "地址 1：41 个寄存器的数据"}));
    QVERIFY(model.LineText(4).contains(
        QStringLiteral("接收  87 字节  往返 105 ms  地址 1：41 个寄存器的数据  01 03 52 ")));
    // The wire is as it was: two requests, each with its full wait.
    QCOMPARE(t.bench.backend.Sent().size(), std::size_t{2});
    QCOMPARE(t.bench.clock.GetTickCount(), 600u);
}

// The line thread finds the round trip by waking when bytes arrive, not by looking every
// millisecond through the 300 ms waits; once bytes came, the rest of the reply cannot come
// sooner than the wire carries it, and it sleeps that long. So one tick with the view open
// wakes it a few times per exchange: with the meter model sending a character at a time
// (43 + 87 arrivals), and with each reply arriving in one piece. The round trips, the wire
// and the waits are what they were.
void TrafficTest::roundTripCostsAWakeUpPerArrivalNotPerMillisecond() {
    const auto wakeUps = [](TrafficBench& t) {
        return t.bench.clock.Sleeps() + t.bench.backend.WaitCount();
    };
    {
        TrafficBench t;
        const long before = wakeUps(t);
        t.w.OnTimer(1);
        const long woken = wakeUps(t) - before;
        QVERIFY2(woken <= 12, qPrintable(QString::number(woken)));
        QCOMPARE(t.bench.clock.GetTickCount(), 600u);
        QCOMPARE(Row(t.Model(), 4).mid(2, 1), QStringList{QStringLiteral("105 ms")});
    }
    {
        TrafficBench t;
        // The same replies, each arriving whole when its last character would.
        t.bench.backend.SetResponder(
            [meter = MeterResponder(t.bench.meter)](const std::vector<std::uint8_t>& frame,
                                                    const LineSettings& host) {
                std::vector<FakeSerialBackend::Arrival> arrivals = meter(frame, host);
                if (arrivals.empty()) {
                    return arrivals;
                }
                FakeSerialBackend::Arrival whole{arrivals.back().delayMs, {}};
                for (const FakeSerialBackend::Arrival& a : arrivals) {
                    whole.bytes.insert(whole.bytes.end(), a.bytes.begin(), a.bytes.end());
                }
                return std::vector<FakeSerialBackend::Arrival>{whole};
            });
        const long before = wakeUps(t);
        t.w.OnTimer(1);
        const long woken = wakeUps(t) - before;
        QVERIFY2(woken <= 6, qPrintable(QString::number(woken)));
        QCOMPARE(t.bench.clock.GetTickCount(), 600u);
        QCOMPARE(Row(t.Model(), 1).mid(2, 1), QStringList{QStringLiteral("55 ms")});
        QCOMPARE(Row(t.Model(), 4).mid(2, 1), QStringList{QStringLiteral("105 ms")});
    }
}

// The list paints its texts from the ones laid out before: painting it again shapes nothing,
// and a tick's new lines shape their own texts alone, not the screenful they push up.
void TrafficTest::aRepaintLaysOutOnlyTheNewLines() {
    TrafficBench t;
    auto* tree = t.View().findChild<QAbstractItemView*>(QStringLiteral("trafficList"));
    QVERIFY(tree != nullptr);
    auto* texts = dynamic_cast<const CachedTextDelegate*>(tree->itemDelegate());
    QVERIFY(texts != nullptr);
    t.View().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.View()));
    for (int tick = 0; tick < 4; ++tick) {
        t.w.OnTimer(1);
    }
    QCoreApplication::processEvents();
    tree->viewport()->repaint();
    const long laid = texts->Layouts();
    QVERIFY(laid > 0);
    tree->viewport()->repaint();
    QCOMPARE(texts->Layouts(), laid);
    // One tick: six lines of at most six cells each.
    t.w.OnTimer(1);
    QCoreApplication::processEvents();
    tree->viewport()->repaint();
    QVERIFY2(texts->Layouts() - laid <= 6 * TrafficModel::ColumnCount,
             qPrintable(QString::number(texts->Layouts() - laid)));
}

// From a line on a thread of its own, the relay hands exchanges over a batch after the first
// of them; each keeps the wall time it ended at, which the traffic view shows.
void TrafficTest::relayedExchangesComeTogetherWithTheTimeTheyEnded() {
    struct Seat : ExchangeObserverSeat {
        std::atomic<ExchangeObserver*> observer{nullptr};
        void SetObserver(ExchangeObserver* o) override { observer = o; }
        ExchangeObserver* Observer() const override { return observer; }
    } seat;
    struct Told : ExchangeObserver {
        std::vector<ExchangeRecord> records;
        std::vector<qint64> at;
        void OnExchange(const ExchangeRecord& record) override {
            records.push_back(record);
            at.push_back(QDateTime::currentMSecsSinceEpoch());
        }
    } told;
    ObserverRelay relay(seat, false);
    relay.SetObserver(&told);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::thread line([&] {
        ExchangeRecord first;
        first.sequence = 1;
        seat.observer.load()->OnExchange(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ExchangeRecord second;
        second.sequence = 2;
        seat.observer.load()->OnExchange(second);
    });
    line.join();
    QTRY_COMPARE(told.records.size(), std::size_t{2});
    QCOMPARE(told.records[0].sequence, std::uint64_t{1});
    QVERIFY(told.records[0].wallEndMs.has_value() && told.records[1].wallEndMs.has_value());
    QVERIFY(*told.records[0].wallEndMs >= before);
    QVERIFY(*told.records[1].wallEndMs - *told.records[0].wallEndMs >= 100);
    // Handed over a batch after the first ended, each with its own time.
    QVERIFY(told.at[0] - *told.records[0].wallEndMs >= ObserverRelay::kBatchMs - 50);
}

void TrafficTest::wholeFramesInTheTipTheCopyAndAnExpandedLine() {
    TrafficBench t;
    t.w.OnTimer(1);
    const TrafficModel& model = t.Model();
    const auto* bytes = model.History().LineBytes(4);
    QVERIFY(bytes != nullptr && bytes->size() == 87);
    const QString frame = QString::fromStdString(FormatHex(*bytes));
    QCOMPARE(Cell(model, 4, TrafficModel::Frame), frame);
    // The tip: the line, then the frame a row of bytes at a time.
    const QString tip = model.index(4, TrafficModel::Frame).data(Qt::ToolTipRole).toString();
    QCOMPARE(tip.count(QLatin1Char('\n')), 6);
    QVERIFY(
        tip.endsWith(QString::fromStdString(FormatHex(Bytes(bytes->begin() + 80, bytes->end())))));
    // Six rows of 16 bytes open under the line; the request needs none.
    QCOMPARE(model.FrameRows(4), 6);
    QCOMPARE(model.FrameRows(3), 0);
    QCOMPARE(model.index(4, 0).data(TrafficModel::kExpansionRole).toInt(),
             int(TrafficModel::Expandable));
    QCOMPARE(model.index(3, 0).data(TrafficModel::kExpansionRole).toInt(), int(TrafficModel::None));

    auto* list = t.View().findChild<TrafficTable*>(QStringLiteral("trafficList"));
    QVERIFY(list != nullptr);
    t.View().show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.View()));
    // The count, once the exchanges in hand are in.
    auto* count = t.View().findChild<QLabel*>(QStringLiteral("trafficCount"));
    QVERIFY(count != nullptr);
    QTRY_COMPARE(count->text(), QStringLiteral("共 2 次交换"));
    QVERIFY(!model.IsExpanded(4));
    // A double click on the line opens it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(model.index(4, TrafficModel::What)).center());
    QVERIFY(model.IsExpanded(4));
    QCOMPARE(model.rowCount(), 6 + 6);
    QCOMPARE(model.index(4, 0).data(TrafficModel::kExpansionRole).toInt(),
             int(TrafficModel::Expanded));
    QString rows;
    for (int row = 5; row < 11; ++row) {
        QVERIFY(model.IsByteRow(row));
        QCOMPARE(model.LineOf(row), 4);
        QCOMPARE(Cell(model, row, TrafficModel::Time), QString());
        rows += Cell(model, row, TrafficModel::Frame) + QLatin1Char(' ');
    }
    QCOMPARE(Cell(model, 6, TrafficModel::Bytes), QStringLiteral("+16"));
    QCOMPARE(Cell(model, 10, TrafficModel::Frame),
             QString::fromStdString(FormatHex(Bytes(bytes->begin() + 80, bytes->end()))));
    QCOMPARE(rows.trimmed(), frame);
    // The line after the frame is the verdict, as before.
    QCOMPARE(model.LineOf(11), 5);
    QCOMPARE(model.RowOf(5), 11);
    QCOMPARE(Cell(model, 11, TrafficModel::What), QStringLiteral("结果"));
    // A row of the open frame copies as its whole line.
    list->selectionModel()->select(model.index(7, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t.View().Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), model.LineText(4) + QLatin1Char('\n'));
    QVERIFY(model.LineText(4).endsWith(frame));
    // Newer lines coming keep the open frame's rows with their line.
    for (int tick = 0; tick < 3; ++tick) {
        t.w.OnTimer(1);
    }
    QCOMPARE(model.rowCount(), 4 * 6 + 6);
    QVERIFY(model.IsExpanded(4) && model.IsByteRow(10) && !model.IsByteRow(11));
    QCOMPARE(Cell(model, 10, TrafficModel::Frame),
             QString::fromStdString(FormatHex(Bytes(bytes->begin() + 80, bytes->end()))));
    // The arrow closes it and leaves the selection alone; the keys open and close it.
    list->scrollToTop();
    const QRect cell = list->visualRect(model.index(4, TrafficModel::Time));
    const QPoint arrow(cell.left() + list->Indentation() / 2, cell.center().y());
    list->clearSelection();
    list->selectionModel()->select(model.index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, arrow);
    QVERIFY(!model.IsExpanded(4));
    QCOMPARE(model.rowCount(), 4 * 6);
    QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{model.index(0, 0)});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, arrow);
    QVERIFY(model.IsExpanded(4));
    list->setCurrentIndex(model.index(4, 0));
    QTest::keyClick(list, Qt::Key_Left);
    QVERIFY(!model.IsExpanded(4));
    QTest::keyClick(list, Qt::Key_Right);
    QVERIFY(model.IsExpanded(4));
    list->setCurrentIndex(model.index(8, 0));
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(list->currentIndex().row(), 4);
    // A frame that fits its row does not open.
    list->Toggle(model.RowOf(3));
    QVERIFY(!model.IsExpanded(3));
    QCOMPARE(model.rowCount(), 4 * 6 + 6);
}

// The rows of open frames among the lines, as the bound lets the oldest lines go with their
// frames; the model checked on every change it tells.
void TrafficTest::openFramesGoWithTheirLinesAtTheBound() {
    TrafficModel model(nullptr, 3);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::uint64_t sequence = 0;
    // A request and a reply of `replyBytes`: a line each and the verdict.
    const auto add = [&](std::size_t replyBytes) {
        ExchangeRecord record;
        record.sequence = ++sequence;
        record.request = WorkedBytes("poll system block");
        record.collected = true;
        record.received.assign(replyBytes, 0x5A);
        record.searched = true;
        model.Append(record, 1'700'000'000'000 + static_cast<std::int64_t>(sequence), 0);
    };
    add(87);
    add(43);
    model.SetExpanded(1, true);
    model.SetExpanded(4, true);
    QCOMPARE(model.rowCount(), 6 + 6 + 3);
    // Each row's line, a row of bytes as -(its line + 1); a line whose row is not the one
    // that says it is that line shows as 1000.
    const auto places = [&model] {
        QList<int> out;
        for (int row = 0; row < model.rowCount(); ++row) {
            const int line = model.LineOf(row);
            const bool bytes = model.IsByteRow(row);
            out << (bytes ? -(line + 1) : model.RowOf(line) == row ? line : 1000);
        }
        return out;
    };
    QCOMPARE(places(), (QList<int>{0, 1, -2, -2, -2, -2, -2, -2, 2, 3, 4, -5, -5, -5, 5}));
    QCOMPARE(model.LineOf(model.rowCount()), -1);
    add(20);
    // The fourth exchange takes the first's place, and its open frame goes with it.
    add(20);
    QCOMPARE(model.History().Exchanges(), std::size_t{3});
    QCOMPARE(places(), (QList<int>{0, 1, -2, -2, -2, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(Cell(model, 2, TrafficModel::Bytes), QStringLiteral("+0"));
    QCOMPARE(Cell(model, 1, TrafficModel::Bytes), QStringLiteral("43"));
    model.SetExpanded(7, true);
    QCOMPARE(places(), (QList<int>{0, 1, -2, -2, -2, 2, 3, 4, 5, 6, 7, -8, -8, 8}));
    // A late reply marks its verdict in its row, below the open frame.
    ExchangeRecord late;
    late.sequence = ++sequence;
    late.lateReplyOf = ExchangeRecord::LateReply{};
    late.lateReplyOf->sequence = sequence - 3;
    model.Append(late, 0, 0);
    QVERIFY2(Cell(model, 5, TrafficModel::Summary).contains(QStringLiteral("迟到")),
             qPrintable(Cell(model, 5, TrafficModel::Summary)));
    // Both open frames leave once their lines have.
    for (int i = 0; i < 3; ++i) {
        add(20);
    }
    QCOMPARE(places(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    model.SetExpanded(1, true);
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    add(87);
    QCOMPARE(places(), (QList<int>{0, 1, 2}));
}

void TrafficTest::lateReplyMarkedWhereItBelonged() {
    TrafficBench t;
    UseMeter(t.bench.backend, nullptr);
    t.bench.backend.ScriptReply(ReadReply(1, SystemData({})), 350);
    t.bench.backend.ScriptReply({});
    t.w.OnTimer(1);
    const TrafficModel& model = t.Model();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(Cell(model, 2, TrafficModel::Summary),
             QStringLiteral("无应答（迟到，在下一次接收中找到）"));
    QCOMPARE(Cell(model, 4, TrafficModel::Summary), QStringLiteral("地址 1：19 个寄存器的数据"));
    QCOMPARE(Cell(model, 5, TrafficModel::Summary),
             QStringLiteral("仪表应答太慢（应答在 300 ms 的等待之后才到）"));
}

// The flush that ends a command goes through the link: the view shows what it threw away,
// here the confirmation of a write that came after its wait.
void TrafficTest::aCommandsClosingFlushIsShown() {
    TrafficBench t;
    UseMeter(t.bench.backend, nullptr);
    const Bytes confirmation = WorkedBytes("PT 100 confirmed");
    t.bench.backend.ScriptReply(confirmation, 400);
    const Bytes request = WorkedBytes("PT 100");
    ExchangeRequest write;
    write.frame = request;
    write.options.function = 0x10;
    write.options.address = 1;
    write.options.replyLength = kWriteReplyLength;
    QVERIFY(!t.w.Exchange(write).result.Found());
    t.bench.clock.Advance(200);
    QCOMPARE(t.w.FlushInput(), std::nullopt);
    const TrafficModel& model = t.Model();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(Cell(model, 2, TrafficModel::Summary),
             QStringLiteral("无应答（迟到，被下一次清空丢弃）"));
    QCOMPARE(Row(model, 3), (QStringList{"丢弃", "8", "", "地址 1：确认寄存器 0x000E 起 2 个",
                                         FormatHex(confirmation).c_str()}));
    QCOMPARE(t.bench.backend.BytesWaiting(), std::size_t{0});
    // A flush with nothing to throw away adds no line.
    QCOMPARE(t.w.FlushInput(), std::nullopt);
    QCOMPARE(model.rowCount(), 4);
}

MM_QTEST_MAIN(TrafficTest, Language::Chinese)
#include "monitor_traffic_test.moc"
