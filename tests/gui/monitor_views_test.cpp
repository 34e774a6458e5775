// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells about its line, on the fake line and the virtual clock: the menu bar,
// the status strip and the greying of stale boxes, the traffic view, the log file, the trend.

#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "link/CFormat.h"
#include "meter/MeasurementDecoder.h"
#include "monitor/MonitorViews.h"
#include "monitor/log/LogDialog.h"
#include "monitor/status/LinkStatusStrip.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficView.h"
#include "monitor/trend/TrendWindow.h"
#include "res/Texts.h"
#include "tests/support/CsvFields.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "ui/SettingsStore.h"

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// What the line does to the measurement request of each tick.
enum class Line {
    Healthy,
    Silent,
    WrongAddress,
    WrongBaud,  // the meter answers at another rate: bytes, but no frame
    Exception,
    Echo,
    OtherAddress,
    BadCrc,
    NoiseFirst,
    Unplugged,
};

const std::uint8_t kMeasureRequest[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x29, 0x84, 0x14};

std::vector<std::uint8_t> Measurements() {
    std::vector<std::uint16_t> r(41, 0);
    r[0] = 23015;   // phase A 230.15 V
    r[2] = 12345;   // phase A 1.2345 A
    r[5] = 9876;    // phase A power factor 0.9876
    r[27] = 46820;  // 50.0098... Hz
    r[34] = 7;      // forward active energy
    return MeasurementData(r);
}

std::vector<std::uint8_t> ExceptionReply(std::uint8_t code) {
    std::vector<std::uint8_t> frame = {0x01, 0x83, code, 0, 0};
    AppendCrc(frame.data(), 3);
    return frame;
}

// Scripts one tick: the system block answered, then the measurement request as the line has it.
void ScriptTick(MonitorBench& bench, Line line) {
    FakeSerialBackend& backend = bench.backend;
    const auto good = ReadReply(1, Measurements());
    switch (line) {
        case Line::Healthy:
        case Line::WrongAddress:
        case Line::Unplugged:
            return;  // the meter model answers (or not)
        case Line::Silent:
            UseMeter(backend, nullptr);
            return;
        default:
            break;
    }
    backend.ScriptReply(ReadReply(1, SystemData({})));
    switch (line) {
        case Line::WrongBaud:
            backend.ScriptReply({0xE0, 0x1C, 0xFC, 0x00, 0x80, 0xF8, 0x3E, 0x00, 0xFE, 0x06});
            break;
        case Line::Exception:
            backend.ScriptReply(ExceptionReply(2));
            break;
        case Line::Echo:
            backend.ScriptReply({std::begin(kMeasureRequest), std::end(kMeasureRequest)});
            break;
        case Line::OtherAddress:
            backend.ScriptReply(ReadReply(7, Measurements()));
            break;
        case Line::BadCrc: {
            auto bad = good;
            bad.at(bad.size() - 1) ^= 0xFF;
            backend.ScriptReply(bad);
            break;
        }
        case Line::NoiseFirst: {
            std::vector<std::uint8_t> noisy = {0x55, 0xAA, 0x00};
            noisy.insert(noisy.end(), good.begin(), good.end());
            backend.ScriptReply(noisy);
            break;
        }
        default:
            break;
    }
}

// Polling as Run leaves it, with a period the test never reaches: the ticks are the test's.
void StartPolling(MonitorBench& bench, int address = 1) {
    bench.Open(address);
    bench.window.OnRunStop();
    bench.window.SetTimer(1, 3'600'000);
}

void Tick(MonitorBench& bench, Line line) {
    ScriptTick(bench, line);
    bench.window.OnTimer(1);
    // What the tick's ending changed (a closed port) shows once the loop runs.
    QCoreApplication::processEvents();
}

QString StripText(CMeterMonitorDlg& w, const char* name) {
    return w.Views().Strip()->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

bool Greyed(CMeterMonitorDlg& w, int id) {
    return w.GetDlgItem(id)->palette().color(QPalette::Text) != QColor(0, 0, 0);
}

QString LastLine(const TrafficView& view) {
    const TrafficHistory& history = view.Model().History();
    return history.Lines() == 0 ? QString()
                                : QString::fromStdString(history.Line(history.Lines() - 1));
}

// The log file's lines split into fields, quotes honoured.
QList<QStringList> CsvLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QStringList> lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        QStringList fields;
        for (const std::string& field : CsvFields(line.toStdString())) {
            fields << QString::fromStdString(field);
        }
        lines << fields;
    }
    return lines;
}

// The log's columns: time, ok, reason, reason_text, 12 settings, the power scale, 34 values.
constexpr int kLogColumns = 4 + 12 + 1 + 34;
constexpr int kFirstValue = 17;

}  // namespace

Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(Lamp)

class ViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void menuBarOnTheLayout();
    void stripPerLine_data();
    void stripPerLine();
    void greyingFollowsTheTicks();
    void stripCountsNeverReadFromTheLabels();
    void trafficVerdictPerFault_data();
    void trafficVerdictPerFault();
    void trafficShowsWhatAFlushDiscarded();
    void trafficWatchesOnlyWhileOpen();
    void trafficKeepsItsBound();
    void logRowsParseBack();
    void logOfAnotherFormatIsLeftAlone();
    void logWriteErrorStopsLoggingNotPolling();
    void logIntervalChosenWhereTheLogStarts();
    void trendFedFromDecodedValues();
    void trendGrowsByTheNewestPointOnly();
};

void ViewsTest::initTestCase() {
    // The settings store writes into a test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
}

void ViewsTest::menuBarOnTheLayout() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    QCOMPARE(w.layout()->menuBar(), w.Views().MenuBar());
    QStringList menus;
    for (QAction* action : w.Views().MenuBar()->actions()) {
        menus << action->text();
    }
    QCOMPARE(menus, (QStringList{Utf8(texts::kMenuView), Utf8(texts::kMenuLog),
                                 Utf8(texts::kMenuSettings)}));
    auto* traffic = w.findChild<QAction*>(QStringLiteral("actionTraffic"));
    auto* trend = w.findChild<QAction*>(QStringLiteral("actionTrend"));
    auto* stop = w.findChild<QAction*>(QStringLiteral("actionLogStop"));
    QVERIFY(traffic && trend && stop);
    QVERIFY(!stop->isEnabled());
    w.show();
    traffic->trigger();
    trend->trigger();
    // Windows of their own beside the modal main window, which stays as it is.
    for (QDialog* view :
         {static_cast<QDialog*>(w.Views().Traffic()), static_cast<QDialog*>(w.Views().Trend())}) {
        QVERIFY(view->isVisible());
        QVERIFY(!view->isModal());
        QVERIFY(view->isWindow());
        QCOMPARE(view->parentWidget(), &w);
    }
    QCOMPARE(w.Views().Traffic()->windowTitle(), Utf8(texts::kTrafficTitle));
    QCOMPARE(w.windowTitle(), Utf8(texts::kMainCaption));
    QCOMPARE(w.minimumSize(), w.maximumSize());
}

void ViewsTest::stripPerLine_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<Lamp>("lamp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("healthy") << Line::Healthy << Lamp::Good << "通讯正常";
    QTest::newRow("silent") << Line::Silent << Lamp::Bad
                            << "无应答：请检查接线、子机地址和仪表电源";
    QTest::newRow("wrong address") << Line::WrongAddress << Lamp::Bad << "无应答：";
    QTest::newRow("wrong baud") << Line::WrongBaud << Lamp::Bad
                                << "收到数据，但没有有效的帧：请检查波特率和校验位";
    QTest::newRow("exception") << Line::Exception << Lamp::Bad
                               << "仪表返回异常 2（非法数据地址）：";
    QTest::newRow("echo") << Line::Echo << Lamp::Bad << "只收到本机发出的请求（回波）：";
    QTest::newRow("other address")
        << Line::OtherAddress << Lamp::Bad << "收到地址 7 的应答：请检查子机地址";
    QTest::newRow("bad crc") << Line::BadCrc << Lamp::Bad << "应答的 CRC 校验错误：";
    QTest::newRow("unplugged") << Line::Unplugged << Lamp::Off
                               << "串行口未打开；上次失败：串行口出错：";
    // Decoded, but only after skipping the noise ahead of the reply: amber, not green.
    QTest::newRow("noise first") << Line::NoiseFirst << Lamp::Skipped
                                 << "收到测量数据，但找到应答前跳过了 3 个字节";
}

void ViewsTest::stripPerLine() {
    QFETCH(Line, line);
    QFETCH(Lamp, lamp);
    QFETCH(QString, reason);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    if (line == Line::WrongAddress) {
        // Typed while polling: taken with the next decoded reply, and then nobody answers.
        bench.SetAddressBox(QStringLiteral("5"));
    }
    Tick(bench, Line::Healthy);
    const QString before = bench.Text(IDC_VOLT_A);
    if (line == Line::Unplugged) {
        bench.backend.Unplug();
        bench.script.AnswerBox();
        bench.script.Start();
    }
    Tick(bench, line);
    Tick(bench, line);
    QCOMPARE(w.Views().Strip()->CurrentLamp(), lamp);
    QVERIFY2(StripText(w, "statusReason").startsWith(reason),
             qPrintable(StripText(w, "statusReason")));
    // The strip's own counts, the share with one decimal; the time is the first tick's reply.
    const bool healthy = line == Line::Healthy || line == Line::NoiseFirst;
    QCOMPARE(StripText(w, "statusTicks"), QStringLiteral("轮询次数：3"));
    QCOMPARE(StripText(w, "statusFailed"),
             healthy ? QStringLiteral("失败：0") : QStringLiteral("失败：2"));
    QCOMPARE(StripText(w, "statusShare"),
             healthy ? QStringLiteral("失败率：0.0%") : QStringLiteral("失败率：66.7%"));
    QCOMPARE(bench.Text(IDC_FAILED_PCT),
             healthy ? QStringLiteral("0.0000") : QStringLiteral("66.6667"));
    QVERIFY(QRegularExpression(QStringLiteral("^最后应答：\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                .match(StripText(w, "statusLastReply"))
                .hasMatch());
    // Two ticks without a decoded reply: the values are shown greyed, texts untouched.
    QCOMPARE(Greyed(w, IDC_VOLT_A), !healthy);
    QCOMPARE(Greyed(w, IDC_EQ_REV), !healthy);
    if (!healthy) {
        QCOMPARE(bench.Text(IDC_VOLT_A), before);
    }
    QCOMPARE(bench.script.Texts().size(), line == Line::Unplugged ? 1 : 0);
}

void ViewsTest::greyingFollowsTheTicks() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    // Not polling: nothing on screen is fresh.
    QVERIFY(Greyed(w, IDC_VOLT_A));
    StartPolling(bench);
    QVERIFY(Greyed(w, IDC_VOLT_A));
    const struct {
        Line line;
        bool greyed;
        Lamp lamp;
    } steps[] = {
        {Line::Healthy, false, Lamp::Good}, {Line::Silent, false, Lamp::Bad},
        {Line::Silent, true, Lamp::Bad},    {Line::Silent, true, Lamp::Bad},
        {Line::Healthy, false, Lamp::Good}, {Line::BadCrc, false, Lamp::Bad},
        {Line::Healthy, false, Lamp::Good},
    };
    for (const auto& step : steps) {
        if (step.line == Line::Healthy) {
            UseMeter(bench.backend, &bench.meter);
        }
        Tick(bench, step.line);
        QCOMPARE(Greyed(w, IDC_VOLT_A), step.greyed);
        QCOMPARE(Greyed(w, IDC_FREQ), step.greyed);
        QCOMPARE(w.Views().Strip()->CurrentLamp(), step.lamp);
    }
    // Stopped: greyed and the lamp out at once, and so they stay until a decoded reply.
    w.OnRunStop();
    QVERIFY(Greyed(w, IDC_VOLT_A));
    QCOMPARE(w.Views().Strip()->CurrentLamp(), Lamp::Off);
    QCOMPARE(StripText(w, "statusReason"), Utf8(texts::kStripStopped));
    StartPolling(bench);
    QVERIFY(Greyed(w, IDC_VOLT_A));
    QCOMPARE(w.Views().Strip()->CurrentLamp(), Lamp::Off);
    Tick(bench, Line::Healthy);
    QVERIFY(!Greyed(w, IDC_VOLT_A));
    // A port that closes greys them as well.
    w.m_comm.SetPortOpen(false);
    w.Views().Refresh();
    QVERIFY(Greyed(w, IDC_VOLT_A));
    QCOMPARE(StripText(w, "statusReason"), Utf8(texts::kStripPortClosed));
}

void ViewsTest::stripCountsNeverReadFromTheLabels() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    Tick(bench, Line::Healthy);
    Tick(bench, Line::Silent);
    // Whatever the hidden labels hold, the strip counts what the window counted.
    for (int id : {IDC_TICKS, IDC_FAILED, IDC_FAILED_PCT}) {
        w.SetDlgItemText(id, QStringLiteral("999"));
    }
    w.Views().Refresh();
    QCOMPARE(StripText(w, "statusTicks"),
             Utf8(texts::kStripTicks).replace(QStringLiteral("%lld"), QStringLiteral("2")));
    QCOMPARE(StripText(w, "statusFailed"),
             Utf8(texts::kStripFailed).replace(QStringLiteral("%lld"), QStringLiteral("1")));
}

void ViewsTest::trafficVerdictPerFault_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("healthy") << Line::Healthy << "在偏移 0 处找到应答";
    QTest::newRow("noise first") << Line::NoiseFirst << "在偏移 3 处找到应答";
    QTest::newRow("silent") << Line::Silent << "无应答";
    QTest::newRow("wrong baud") << Line::WrongBaud << "收到数据，但没有有效的帧";
    QTest::newRow("bad crc") << Line::BadCrc << "应答的 CRC 校验错误";
    QTest::newRow("other address") << Line::OtherAddress << "收到地址 7 的应答";
    QTest::newRow("exception") << Line::Exception << "仪表返回异常 2（非法数据地址）";
    QTest::newRow("echo") << Line::Echo << "只收到本机发出的请求（回波）";
}

void ViewsTest::trafficVerdictPerFault() {
    QFETCH(Line, line);
    QFETCH(QString, verdict);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    w.Views().OpenTraffic();
    Tick(bench, line);
    const TrafficView& view = *w.Views().Traffic();
    QCOMPARE(view.Model().History().Exchanges(), std::size_t{2});
    QVERIFY2(LastLine(view).endsWith(QStringLiteral("结果  ") + verdict),
             qPrintable(LastLine(view)));
    // The measurement request is the send line of the second exchange.
    const int lines = view.Model().rowCount();
    QVERIFY(lines >= 5);
    const QString send = view.Model().LineText(lines - 3);
    QVERIFY2(send.endsWith(QStringLiteral(
                 "发送  8 字节  地址 1：读寄存器 0x0000 起 41 个  01 03 00 00 00 29 84 14")),
             qPrintable(send));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  "))
                .match(send)
                .hasMatch());
}

void ViewsTest::trafficShowsWhatAFlushDiscarded() {
    MonitorBench bench(9600, 0, 1, 3);
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.Views().OpenTraffic();
    // A late reply still waiting when the scan's probe empties the buffer.
    bench.backend.Inject({0x01, 0x03, 0x02});
    w.OnScanAddress();
    w.OnTimer(2);
    const TrafficModel& model = w.Views().Traffic()->Model();
    QCOMPARE(model.rowCount(), 4);
    QVERIFY2(model.LineText(0).endsWith(QStringLiteral("丢弃  3 字节  01 03 02")),
             qPrintable(model.LineText(0)));
    QVERIFY(model.LineText(1).contains(
        QStringLiteral("发送  8 字节  地址 1：读寄存器 0x0300 起 1 个  01 03 03 00")));
    QVERIFY(model.LineText(3).endsWith(QStringLiteral("无应答")));
}

void ViewsTest::trafficWatchesOnlyWhileOpen() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    QCOMPARE(w.Link().Observer(), nullptr);
    w.Views().OpenTraffic();
    TrafficView* view = w.Views().Traffic();
    QCOMPARE(w.Link().Observer(), view);
    Tick(bench, Line::Healthy);
    view->SetPaused(true);
    QCOMPARE(w.Link().Observer(), nullptr);
    Tick(bench, Line::Healthy);
    view->SetPaused(false);
    Tick(bench, Line::Healthy);
    QCOMPARE(view->Model().History().Exchanges(), std::size_t{4});
    view->close();
    QCOMPARE(w.Link().Observer(), nullptr);
    Tick(bench, Line::Healthy);
    w.Views().OpenTraffic();
    QCOMPARE(w.Views().Traffic(), view);
    QCOMPARE(w.Link().Observer(), view);
    QCOMPARE(view->Model().History().Exchanges(), std::size_t{4});

    // Copy and save hand out the same lines.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("traffic.txt"));
    QVERIFY(view->SaveTo(file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QCOMPARE(text.count(QLatin1Char('\n')), view->Model().rowCount());
    view->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    view->Clear();
    QCOMPARE(view->Model().rowCount(), 0);
    bench.script.AnswerBox();
    bench.script.Start();
    QVERIFY(!view->SaveTo(dir.filePath(QStringLiteral("no/such/folder.txt"))));
    QCOMPARE(bench.script.Texts().size(), 1);
}

void ViewsTest::trafficKeepsItsBound() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    w.Views().OpenTraffic();
    const TrafficView& view = *w.Views().Traffic();
    // The bound the manual promises, as numbers of its own: a count taken from the constant
    // would run for ever once the constant said "no bound". Two exchanges a tick.
    constexpr std::size_t kKept = 10'000;
    for (std::size_t i = 0; i < kKept / 2 + 100; ++i) {
        w.OnTimer(1);
    }
    const TrafficHistory& history = view.Model().History();
    QCOMPARE(history.Exchanges(), kKept);
    QVERIFY(history.Bytes() < 20u * 1024u * 1024u);
    QCOMPARE(std::size_t(view.Model().rowCount()), history.Lines());
    QVERIFY(LastLine(view).endsWith(QStringLiteral("在偏移 0 处找到应答")));
}

void ViewsTest::logRowsParseBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    QVERIFY(w.Views().StartLog(path));
    QVERIFY(w.findChild<QAction*>(QStringLiteral("actionLogStop"))->isEnabled());
    QVERIFY(StripText(w, "statusLog").contains(path));
    UseMeter(bench.backend, nullptr);
    bench.backend.ScriptReply(ReadReply(1, SystemData({.pt = 10, .ct = 5})));
    bench.backend.ScriptReply(ReadReply(1, Measurements()));
    w.OnTimer(1);
    Tick(bench, Line::Silent);
    w.Views().StopLog();
    Tick(bench, Line::Silent);
    // The folder is remembered for the next time.
    QCOMPARE(w.Views().Settings().LogFolder(), dir.path());
    QCOMPARE(SettingsStore().LogFolder(), dir.path());

    const QList<QStringList> lines = CsvLines(path);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].size(), kLogColumns);
    QCOMPARE(lines[0][0], QStringLiteral("time"));
    QCOMPARE(lines[0][kFirstValue], QStringLiteral("voltage_a_V"));
    const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    const auto data = Measurements();
    const std::vector<Measurement> decoded = DecodeMeasurementBlock(data.data(), 10, 5, 4);
    for (int row : {1, 2}) {
        QCOMPARE(lines[row].size(), kLogColumns);
        QVERIFY2(iso.match(lines[row][0]).hasMatch(), qPrintable(lines[row][0]));
        // The settings the window holds: address 1, PT 10, CT 5.
        QCOMPARE(lines[row][4], QStringLiteral("1"));
        QCOMPARE(lines[row][7], QStringLiteral("10"));
        QCOMPARE(lines[row][8], QStringLiteral("5"));
    }
    QCOMPARE(lines[1][1], QStringLiteral("1"));
    QCOMPARE(lines[1][2], QString());
    QCOMPARE(lines[1][3], QString());
    QCOMPARE(lines[1][16], QStringLiteral("4"));
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const QString& text = lines[1][kFirstValue + static_cast<int>(i)];
        bool ok = false;
        const double value = text.toDouble(&ok);
        QVERIFY(ok);
        // At the decimals of the window's text.
        const int decimals = DecimalsOfUnit(decoded[i].unit);
        QCOMPARE(text.size() - text.indexOf(u'.') - 1, decimals);
        QVERIFY(qAbs(value - decoded[i].value) <= 0.5 * std::pow(10.0, -decimals) + 1e-9);
    }
    QCOMPARE(lines[1][kFirstValue], QStringLiteral("2301.50"));
    // The failed tick: its reason, the settings, no values.
    QCOMPARE(lines[2][1], QStringLiteral("0"));
    QCOMPARE(lines[2][2], QStringLiteral("no_reply"));
    QCOMPARE(lines[2][3], QStringLiteral("无应答"));
    for (int i = 16; i < kLogColumns; ++i) {
        QVERIFY(lines[2][i].isEmpty());
    }

    // Again into the same file: rows are appended, the header is not repeated.
    QVERIFY(w.Views().StartLog(path));
    Tick(bench, Line::Silent);
    w.Views().StopLog();
    QCOMPARE(CsvLines(path).size(), 4);
}

void ViewsTest::logOfAnotherFormatIsLeftAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    const QByteArray old =
        "timestamp,address,pt,ct,voltage_a [V]\n2024-06-11T22:03:05.123+08:00,1,1,1,230\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    bench.script.AnswerBox();
    bench.script.Start();
    QVERIFY(w.Views().StartLog(path));
    QVERIFY(bench.script.Done());
    const QString next = dir.filePath(QStringLiteral("log-2.csv"));
    QCOMPARE(bench.script.Texts(),
             QStringList{QString::fromStdString(CFormat(
                 texts::kLogOtherColumns, path.toUtf8().constData(), next.toUtf8().constData()))});
    QCOMPARE(w.Views().LogPath(), next);
    QVERIFY(StripText(w, "statusLog").contains(next));
    Tick(bench, Line::Healthy);
    w.Views().StopLog();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    const QList<QStringList> lines = CsvLines(next);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0], QStringLiteral("time"));
    QCOMPARE(lines[1][1], QStringLiteral("1"));
}

void ViewsTest::logWriteErrorStopsLoggingNotPolling() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    QVERIFY(w.Views().StartLog(path));
    Tick(bench, Line::Healthy);
    // A file size limit stands in for a full stick: the next row does not fit.
    const qint64 size = QFileInfo(path).size();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(size + 10), old.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bench.script.AnswerBox();
    bench.script.Start();
    Tick(bench, Line::Healthy);
    QVERIFY(QTest::qWaitFor([&] { return bench.script.Done(); }, 5000));
    Tick(bench, Line::Healthy);
    Tick(bench, Line::Healthy);
    setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    QCOMPARE(bench.script.Texts().size(), 1);
    QVERIFY2(bench.script.Texts()[0].contains(Utf8(texts::kFileTooLarge)),
             qPrintable(bench.script.Texts()[0]));
    QVERIFY(bench.script.Texts()[0].contains(path));
    QVERIFY(!w.Views().Logging());
    QVERIFY(!w.findChild<QAction*>(QStringLiteral("actionLogStop"))->isEnabled());
    QCOMPARE(StripText(w, "statusLog"), QString());
    // Polling went on; the file holds the rows written before the error, each whole.
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("4"));
    QCOMPARE(w.Views().Strip()->CurrentLamp(), Lamp::Good);
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(CsvLines(path).size(), 2);
}

// 记录 → 开始记录: the file and the interval in one dialog, the interval remembered for the
// next time; at 60 s a few quick polls give one row, or two when a minute begins among them,
// and the row an interval still holds goes to the file when logging stops.
void ViewsTest::logIntervalChosenWhereTheLogStarts() {
    SettingsStore().SetLogInterval(0);
    QTemporaryDir dir;
    SettingsStore().SetLogFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("every-minute.csv"));
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    QAction* start = w.findChild<QAction*>(QStringLiteral("actionLogStart"));
    QStringList offered;
    int preset = -1;
    bool okWithoutAFile = true;
    bench.script.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<LogDialog*>(modal);
        if (dialog == nullptr) {
            QFAIL("not the log dialog");
        }
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("logPath"));
        auto* interval = dialog->findChild<QComboBox*>(QStringLiteral("logInterval"));
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        for (int i = 0; i < interval->count(); ++i) {
            offered << interval->itemText(i);
        }
        preset = interval->currentData().toInt();
        file->clear();
        okWithoutAFile = ok->isEnabled();
        // A bare name: the file goes into the log's folder.
        file->setText(QStringLiteral("every-minute.csv"));
        interval->setCurrentIndex(interval->findData(60));
        ok->click();
    });
    bench.script.Start();
    start->trigger();
    QVERIFY(bench.script.Done());
    QCOMPARE(offered, (QStringList{Utf8(texts::kLogEveryPoll), QStringLiteral("每 1 秒"),
                                   QStringLiteral("每 10 秒"), QStringLiteral("每 60 秒")}));
    QCOMPARE(preset, 0);
    QVERIFY(!okWithoutAFile);
    QVERIFY(w.Views().Logging());
    QCOMPARE(StripText(w, "statusLog"), QStringLiteral("正在记录（每 60 秒一行）：") + path);
    QCOMPARE(SettingsStore().LogInterval(), 60);

    constexpr int kPolls = 6;
    for (int i = 0; i < kPolls; ++i) {
        Tick(bench, Line::Healthy);
    }
    w.Views().StopLog();
    const QList<QStringList> lines = CsvLines(path);
    QVERIFY2(lines.size() == 2 || lines.size() == 3, qPrintable(QString::number(lines.size())));
    QCOMPARE(lines[0][0], QStringLiteral("time"));
    QCOMPARE(lines.back()[1], QStringLiteral("1"));
    // The dialog opens with the interval of the last log; Cancel starts nothing.
    bench.script.Then([&](QWidget* modal) {
        auto* dialog = qobject_cast<LogDialog*>(modal);
        if (dialog == nullptr) {
            QFAIL("not the log dialog");
        }
        preset =
            dialog->findChild<QComboBox*>(QStringLiteral("logInterval"))->currentData().toInt();
        dialog->reject();
    });
    bench.script.Start();
    start->trigger();
    QVERIFY(bench.script.Done());
    QCOMPARE(preset, 60);
    QVERIFY(!w.Views().Logging());
    SettingsStore().SetLogInterval(0);
}

void ViewsTest::trendFedFromDecodedValues() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    StartPolling(bench);
    w.Views().OpenTrend();
    TrendWindow& trend = *w.Views().Trend();
    trend.SetShown(QStringLiteral("frequency"), true);
    trend.SetShown(QStringLiteral("voltage_b"), false);
    QCOMPARE(trend.Shown(), (QStringList{"voltage_a", "voltage_c", "frequency"}));
    UseMeter(bench.backend, nullptr);
    for (int tick = 0; tick < 3; ++tick) {
        bench.backend.ScriptReply(ReadReply(1, SystemData({})));
        bench.backend.ScriptReply(ReadReply(1, Measurements()));
        w.OnTimer(1);
        Tick(bench, Line::Silent);  // a failed tick adds no point
    }
    const auto data = Measurements();
    const std::vector<Measurement> decoded = DecodeMeasurementBlock(data.data(), 1, 1, 4);
    for (const Measurement& m : decoded) {
        const std::deque<TrendHistory::Point>& points = trend.History().Points(m.key);
        const bool energy = QString::fromLatin1(m.unit).endsWith(QLatin1Char('h'));
        QCOMPARE(points.size(), energy ? std::size_t{0} : std::size_t{3});
        for (const TrendHistory::Point& p : points) {
            QCOMPARE(p.value, m.value);
        }
    }
    QCOMPARE(trend.History().Points("voltage_a").front().value, 230.15);
    const QList<QPointF>* series = trend.Line(QStringLiteral("voltage_a"));
    QVERIFY(series != nullptr);
    // One point a pixel column: the ticks here come within one column or a few.
    QVERIFY(series->count() >= 1 && series->count() <= 3);
    QCOMPARE(series->at(series->count() - 1).y(), 230.15);
    QVERIFY(trend.Line(QStringLiteral("voltage_b")) == nullptr);
    // Paused: the history goes on, the picture stays.
    trend.SetPaused(true);
    bench.backend.ScriptReply(ReadReply(1, SystemData({})));
    bench.backend.ScriptReply(ReadReply(1, Measurements()));
    w.OnTimer(1);
    QCOMPARE(trend.History().Points("voltage_a").size(), std::size_t{4});
    const qsizetype held = series->count();
    const QPointF last = series->at(held - 1);
    QCOMPARE(series->count(), held);
    QCOMPARE(series->at(held - 1), last);
    trend.SetPaused(false);
    QCOMPARE(series->at(series->count() - 1).x(),
             static_cast<double>(trend.History().Points("voltage_a").back().atMs));
    QTemporaryDir dir;
    QVERIFY(trend.SaveTo(dir.filePath(QStringLiteral("trend.png"))));
    QVERIFY(QImage(dir.filePath(QStringLiteral("trend.png"))).width() > 0);
}

void ViewsTest::trendGrowsByTheNewestPointOnly() {
    SettingsStore store;
    TrendWindow trend(store, nullptr);
    trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    const auto data = Measurements();
    std::vector<Measurement> values = DecodeMeasurementBlock(data.data(), 1, 1, 4);
    // Fifteen minutes of ticks 250 ms apart, each value new: more ticks than pixels.
    const std::int64_t start = 1'700'000'000'000;
    const int ticks = 15 * 60 * 4;
    for (int tick = 0; tick < ticks; ++tick) {
        for (Measurement& m : values) {
            m.value = tick;
        }
        trend.AddTick(start + 250LL * tick, values);
    }
    const QList<QPointF>* grown = trend.Line(QStringLiteral("voltage_a"));
    QVERIFY(grown != nullptr);
    const std::int64_t newest = start + 250LL * (ticks - 1);
    QCOMPARE(grown->at(grown->count() - 1), QPointF(static_cast<double>(newest), ticks - 1));
    QVERIFY(grown->at(0).x() >= static_cast<double>(newest - TrendHistory::kSpanMs));
    // Fewer points than the 2400 ticks of the span: one a column at most.
    QVERIFY2(grown->count() < 1200, qPrintable(QString::number(grown->count())));
    const QList<QPointF> incremental = *grown;
    // Built whole from the history, the line holds the same points.
    trend.hide();
    trend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trend));
    QCOMPARE(*trend.Line(QStringLiteral("voltage_a")), incremental);
}

MM_QTEST_MAIN(ViewsTest, Language::Chinese)
#include "monitor_views_test.moc"
