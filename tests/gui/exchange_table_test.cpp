// SPDX-License-Identifier: GPL-3.0-or-later
// Every exchange the window has with the meter, call by call on a logging fake line: the
// reads of the input (flush or collect), the requests, the waits and their times, what the
// port is told, and when polling is stopped and started again around each command.

#include <QMessageBox>
#include <QTest>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/PortLog.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/WorkedFrames.h"

namespace {

// Long enough that no real tick fires while a row runs.
constexpr int kPollInterval = 3'600'000;

// The expected log of one handler run, written the way PortLog writes it: the time of each
// event in ms since the handler began, and in parentheses whether polling (timer 1) runs.
class Expect {
public:
    explicit Expect(bool polling = false) : m_polling(polling) {}

    Expect& Polling(bool on) {
        m_polling = on;
        return *this;
    }
    // A read that drops what was waiting, or that copies it into the receive buffer; a read
    // of nothing is the same either way.
    Expect& Flush(int bytes) { return Line(bytes > 0 ? "flush " + Count(bytes) : "read 0"); }
    Expect& Collect(int bytes) { return Line(bytes > 0 ? "collect " + Count(bytes) : "read 0"); }
    Expect& Send(const char* hex) { return Line(std::string("send ") + hex); }
    Expect& Wait(int ms) {
        Line("wait " + Count(ms));
        m_now += ms;
        return *this;
    }
    // Flush, request, wait, collect.
    Expect& Exchange(const char* hex, int flushed, int collected, int ms = 300) {
        return Flush(flushed).Send(hex).Wait(ms).Collect(collected);
    }
    // Flush, request, wait; nothing collected.
    Expect& Write(const char* hex, int flushed) { return Flush(flushed).Send(hex).Wait(300); }
    Expect& Dialog() { return Line("dialog"); }
    Expect& Box(const char* text) { return Line(std::string("box ") + text); }
    Expect& Close() { return Line("close"); }
    Expect& Open(const char* settings) { return Line(std::string("open ") + settings); }
    Expect& Apply(const char* settings) { return Line(std::string("apply ") + settings); }
    // Timers 1 and 2 once the handler has returned.
    Expect& End(bool timer1, bool timer2) {
        m_lines << EndLine(timer1, timer2);
        return *this;
    }

    const QStringList& Lines() const { return m_lines; }

    static QString EndLine(bool timer1, bool timer2) {
        return QStringLiteral("end (t1 %1, t2 %2)")
            .arg(timer1 ? "on" : "off")
            .arg(timer2 ? "on" : "off");
    }
    static std::string State(bool polling) { return polling ? "t1 on" : "t1 off"; }

private:
    static std::string Count(int n) { return std::to_string(n); }
    Expect& Line(const std::string& event) {
        m_lines << QString::fromStdString(std::to_string(m_now) + ": " + event + " (" +
                                          State(m_polling) + ")");
        return *this;
    }

    bool m_polling;
    int m_now = 0;
    QStringList m_lines;
};

enum class Handler {
    PollTick,
    Probe,
    CommSettings,
    MeterSettings,
    ChangeSlaveAddr,
    ToggleAccuracy,
    RefreshUrg,
    FactoryInit,
    ClearEnergy,
};

// The answer to one window the handler opens: one of our dialogs, or a message box button.
using Modal = std::variant<DialogAnswer, QMessageBox::StandardButton>;

struct Row {
    const char* name;
    Handler handler;
    int meter;                         // address of the meter on the line; 0: nobody answers
    std::vector<const char*> replies;  // one per request before the meter's turn; "" = silence
    std::vector<Modal> modal;          // in the order the windows open
    Expect expected;
    int baud = 9600;  // of the host and the meter
};

constexpr QMessageBox::StandardButton kOk = QMessageBox::Ok;
constexpr QMessageBox::StandardButton kYes = QMessageBox::Yes;
constexpr QMessageBox::StandardButton kNo = QMessageBox::No;
// The flag goes from 0 to 1.
constexpr const char* kAccuracyQuestion =
    "修改精度将把仪表的精度等级改为 0.2级。\n\n确定要修改吗？";

const DialogAnswer kBaud19200{.clicks = {IDC_BAUD_19200}};
const DialogAnswer kParityOdd{.clicks = {IDC_PARITY_ODD}};
const DialogAnswer kBaudAndParity{.clicks = {IDC_BAUD_19200, IDC_PARITY_ODD}};
const DialogAnswer kUnchanged{};
const DialogAnswer kCancel{.closeWith = IDCANCEL};
const DialogAnswer kRatios{
    .texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
    .clicks = {IDC_WIRING_0 + 3}};
const DialogAnswer kAddress5{.texts = {{IDC_NEW_ADDR, QStringLiteral("5")}}};

// Requests to slave address 1, and the replies scripted for them.
const char* Frame(std::string_view name) {
    return Worked(name).hex.data();
}
const char* const kReadSystem = Frame("poll system block");
const char* const kReadMeasure = Frame("poll measurement block");
const char* const kProbe1 = Frame("probe address 1");
const char* const kBaud = Frame("baud 19200");
const char* const kParity = Frame("parity odd");
const char* const kPt = Frame("PT 100");
const char* const kCt = Frame("CT 5");
const char* const kWiring = Frame("wiring 3");
const char* const kPtAck = Frame("PT 100 confirmed");
// The meter's confirmation of CT 5, which no worked example shows.
const std::string kCtAckText = FormatHex(WithCrc({0x01, 0x10, 0x00, 0x12, 0x00, 0x02}));
const char* const kCtAck = kCtAckText.c_str();
const char* const kNewAddress = Frame("address 1 to 5");
const char* const kAccuracy1 = Frame("accuracy 1");
const char* const kMultiplier = Frame("multiplier read");
std::vector<const char*> SequenceFrames(std::string_view name) {
    std::vector<const char*> frames;
    for (std::string_view step : WorkedSequence(name)) {
        frames.push_back(Frame(step));
    }
    return frames;
}
const std::vector<const char*> kFactory = SequenceFrames("factory initialisation");
const std::vector<const char*> kClear = SequenceFrames("energy clear");

// Three stray bytes wait on the line when each handler starts; a flush shows them as 3.
constexpr int kStale = 3;

// The first, seventh and eighth writes collect nothing, so the flush before the write after
// each drops its echo.
Expect FactoryInit(bool answered) {
    const int echo = answered ? 8 : 0;
    Expect e;
    e.Box(texts::kConfirmFactoryInit).Write(kFactory[0], kStale);
    for (int step = 1; step <= 5; ++step) {
        e.Exchange(kFactory[step], step == 1 ? echo : 0, echo);
    }
    e.Write(kFactory[6], 0).Write(kFactory[7], echo).Exchange(kFactory[8], echo, echo);
    e.Box(answered ? "仪表初始设置成功!" : "仪表初始设置不成功!")
        .Apply("9600,N,8,2")
        .End(true, false);
    return e;
}

Expect EnergyClear() {
    Expect e;
    e.Box(texts::kConfirmClearEnergy);
    for (int step = 0; step < 4; ++step) {
        e.Write(kClear[step], step == 0 ? kStale : 8);
    }
    e.End(true, false);
    return e;
}

// clang-format off
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"polling tick", Handler::PollTick, 1, {}, {},
         Expect(true).Send(kReadSystem).Wait(300).Collect(kStale + 43)
                     .Send(kReadMeasure).Wait(300).Collect(87)
                     .End(true, false)},
        // The slow rates wait for the wire time of request and reply, and 50 ms more.
        {"polling tick, 1200 baud", Handler::PollTick, 1, {}, {},
         Expect(true).Send(kReadSystem).Wait(518).Collect(kStale + 43)
                     .Send(kReadMeasure).Wait(921).Collect(87)
                     .End(true, false), 1200},
        {"polling tick, 2400 baud", Handler::PollTick, 1, {}, {},
         Expect(true).Send(kReadSystem).Wait(300).Collect(kStale + 43)
                     .Send(kReadMeasure).Wait(486).Collect(87)
                     .End(true, false), 2400},
        {"polling tick, nobody answers", Handler::PollTick, 0, {}, {},
         Expect(true).Send(kReadSystem).Wait(300).Collect(kStale)
                     .Send(kReadMeasure).Wait(300).Collect(0)
                     .End(true, false)},
        {"probe, no answer", Handler::Probe, 3, {}, {},
         Expect().Exchange(kProbe1, kStale, 0).End(false, true)},
        {"probe, answered: the scan ends", Handler::Probe, 1, {}, {},
         Expect().Exchange(kProbe1, kStale, 7).End(false, false)},
        {"probe, answered at 1200 baud: the given wait", Handler::Probe, 1, {}, {},
         Expect().Exchange(kProbe1, kStale, 7).End(false, false), 1200},
        {"communication settings, baud rate", Handler::CommSettings, 1, {}, {kBaud19200, kOk},
         Expect().Dialog().Exchange(kBaud, kStale, 8).Box("改变波特率成功")
                 .Close().Open("19200,N,8,2").Flush(0).End(true, false)},
        {"communication settings, parity", Handler::CommSettings, 1, {}, {kParityOdd, kOk},
         Expect().Dialog().Exchange(kParity, kStale, 8).Box("改变校验方式成功")
                 .Close().Open("9600,O,8,1").Flush(0).End(true, false)},
        // The meter takes the new rate at once, so the parity write goes unheard.
        {"communication settings, baud rate and parity", Handler::CommSettings, 1, {},
         {kBaudAndParity, kOk, kOk},
         Expect().Dialog().Exchange(kBaud, kStale, 8).Box("改变波特率成功")
                 .Exchange(kParity, 0, 0).Box("改变校验方式不成功\n本机串口已改为奇校验")
                 .Close().Open("19200,O,8,1").Flush(0).End(true, false)},
        {"communication settings, OK unchanged", Handler::CommSettings, 1, {}, {kUnchanged},
         Expect().Dialog().Close().Open("9600,N,8,2").Flush(0).End(true, false)},
        {"communication settings, Cancel", Handler::CommSettings, 1, {}, {kCancel},
         Expect().Dialog().Flush(kStale).End(true, false)},
        {"meter settings, all confirmed", Handler::MeterSettings, 1, {}, {kRatios, kOk},
         Expect().Dialog().Exchange(kPt, kStale, 8).Exchange(kCt, 0, 8).Exchange(kWiring, 0, 8)
                 .Box("设置仪表参数成功").Flush(0).End(true, false)},
        {"meter settings at 1200 baud: the given waits", Handler::MeterSettings, 1, {},
         {kRatios, kOk},
         Expect().Dialog().Exchange(kPt, kStale, 8).Exchange(kCt, 0, 8).Exchange(kWiring, 0, 8)
                 .Box("设置仪表参数成功").Flush(0).End(true, false), 1200},
        {"meter settings, PT unanswered", Handler::MeterSettings, 0, {}, {kRatios, kOk},
         Expect().Dialog().Exchange(kPt, kStale, 0)
                 .Box("设置PT不成功").Flush(0).End(true, false)},
        {"meter settings, CT unanswered", Handler::MeterSettings, 0, {kPtAck}, {kRatios, kOk},
         Expect().Dialog().Exchange(kPt, kStale, 8).Exchange(kCt, 0, 0)
                 .Box("设置CT不成功").Flush(0).End(true, false)},
        {"meter settings, wiring unanswered", Handler::MeterSettings, 0, {kPtAck, kCtAck},
         {kRatios, kOk},
         Expect().Dialog().Exchange(kPt, kStale, 8).Exchange(kCt, 0, 8).Exchange(kWiring, 0, 0)
                 .Box("设置接线方式不成功").Flush(0).End(true, false)},
        {"meter settings, Cancel", Handler::MeterSettings, 1, {}, {kCancel},
         Expect().Dialog().Flush(kStale).End(true, false)},
        {"slave address, confirmed", Handler::ChangeSlaveAddr, 1, {}, {kAddress5},
         Expect().Dialog().Exchange(kNewAddress, kStale, 8).End(true, false)},
        {"slave address, unanswered", Handler::ChangeSlaveAddr, 0, {}, {kAddress5, kOk},
         Expect().Dialog().Exchange(kNewAddress, kStale, 0)
                 .Box("地址更新不成功").End(true, false)},
        {"slave address, Cancel", Handler::ChangeSlaveAddr, 1, {}, {kCancel},
         Expect().Dialog().End(true, false)},
        {"accuracy toggle, confirmed", Handler::ToggleAccuracy, 1, {}, {kYes},
         Expect().Box(kAccuracyQuestion).Exchange(kAccuracy1, kStale, 8).End(true, false)},
        {"accuracy toggle, unanswered", Handler::ToggleAccuracy, 0, {}, {kYes},
         Expect().Box(kAccuracyQuestion).Exchange(kAccuracy1, kStale, 0).End(true, false)},
        {"accuracy toggle, declined", Handler::ToggleAccuracy, 1, {}, {kNo},
         Expect().Box(kAccuracyQuestion).End(true, false)},
        // Polling runs while the success message is open; answering the box stops it again,
        // so that the restart after the box shows at the end.
        {"multiplier refresh, confirmed", Handler::RefreshUrg, 1, {}, {kOk},
         Expect().Send(kMultiplier).Flush(kStale).Wait(200).Collect(7).Flush(0)
                 .Polling(true).Box("更新成功").Polling(false).Flush(0).End(true, false)},
        {"multiplier refresh at 1200 baud: the given wait", Handler::RefreshUrg, 1, {}, {kOk},
         Expect().Send(kMultiplier).Flush(kStale).Wait(200).Collect(7).Flush(0)
                 .Polling(true).Box("更新成功").Polling(false).Flush(0).End(true, false), 1200},
        {"multiplier refresh, unanswered", Handler::RefreshUrg, 0, {}, {kOk},
         Expect().Send(kMultiplier).Flush(kStale).Wait(200).Collect(0)
                 .Box("读取不成功").Flush(0).End(true, false)},
        {"factory initialisation", Handler::FactoryInit, 1, {}, {kYes, kOk}, FactoryInit(true)},
        {"factory initialisation, nobody answers", Handler::FactoryInit, 0, {}, {kYes, kOk},
         FactoryInit(false)},
        {"factory initialisation, declined", Handler::FactoryInit, 1, {}, {kNo},
         Expect().Box(texts::kConfirmFactoryInit).End(true, false)},
        {"energy clear", Handler::ClearEnergy, 1, {}, {kYes}, EnergyClear()},
        {"energy clear, declined", Handler::ClearEnergy, 1, {}, {kNo},
         Expect().Box(texts::kConfirmClearEnergy).End(true, false)},
    };
    return rows;
}
// clang-format on

// The main window on a fake line that logs every call, with a virtual clock.
struct LoggedBench {
    VirtualClock clock;
    PortLog log{clock};
    LoggingClock loggingClock{clock, log};
    FakeSerialBackend backend{clock};
    MeterModel meter;
    CMeterMonitorDlg window{backend, loggingClock};
    ModalScript script;

    LoggedBench(int meterAddress, int baud)
        : meter(MeterIdentity{static_cast<std::uint8_t>(meterAddress == 0 ? 1 : meterAddress), baud,
                              0}) {
        WireMainWindow(window);
        UseMeter(backend, meterAddress == 0 ? nullptr : &meter);
        backend.LogTo(&log);
        window.m_nBaudRate = baud;
        window.m_nParity = 0;
        window.m_nCommPort = 1;
        window.OnInitDialog();
        window.m_bySlaveAddr = 1;
        window.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
        window.m_nPollInterval = kPollInterval;
        log.WatchBuffer(window.m_rxBuf, sizeof window.m_rxBuf);
        log.WatchState([this] { return Expect::State(window.IsTimerActive(1)); });
    }

    // Each window is noted in the log when it opens, then answered. A message box also
    // stops polling, so that a handler's later restart of it shows at the end.
    void Answer(const Modal& modal) {
        if (const auto* dialog = std::get_if<DialogAnswer>(&modal)) {
            script.Then([this, answer = ::Answer(*dialog)](QWidget* w) {
                log.Note("dialog");
                answer(w);
            });
            return;
        }
        const QMessageBox::StandardButton button = std::get<QMessageBox::StandardButton>(modal);
        script.Then([this, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr) {
                log.Note("not a message box");
                if (auto* dialog = qobject_cast<QDialog*>(w)) {
                    dialog->reject();
                }
                return;
            }
            log.Note("box " + box->text().toStdString());
            window.KillTimer(1);
            if (QAbstractButton* b = box->button(button)) {
                b->click();
            } else {
                box->reject();
            }
        });
    }

    void Run(Handler handler) {
        switch (handler) {
            case Handler::PollTick:
                window.OnRunStop();
                break;
            case Handler::Probe:
                window.OnScanAddress();
                break;
            default:
                // Polling runs when a command is given, so its stop shows.
                window.SetTimer(1, kPollInterval);
                break;
        }
        backend.Inject(std::vector<std::uint8_t>(kStale, 0xAA));
        log.Clear();
        script.Start();
        switch (handler) {
            case Handler::PollTick:
                window.OnTimer(1);
                break;
            case Handler::Probe:
                window.OnTimer(2);
                break;
            case Handler::CommSettings:
                window.OnCommSettings();
                break;
            case Handler::MeterSettings:
                window.OnMeterSettings();
                break;
            case Handler::ChangeSlaveAddr:
                window.OnChangeSlaveAddr();
                break;
            case Handler::ToggleAccuracy:
                window.OnToggleAccuracy();
                break;
            case Handler::RefreshUrg:
                window.OnRefreshUrg();
                break;
            case Handler::FactoryInit:
                window.OnFactoryInit();
                break;
            case Handler::ClearEnergy:
                window.OnClearEnergy();
                break;
        }
    }

    QStringList Lines() {
        QStringList lines;
        for (const std::string& line : log.Lines()) {
            lines << QString::fromStdString(line);
        }
        lines << Expect::EndLine(window.IsTimerActive(1), window.IsTimerActive(2));
        return lines;
    }
};

}  // namespace

class ExchangeTableTest : public QObject {
    Q_OBJECT
private slots:
    void exchanges_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < Rows().size(); ++i) {
            QTest::newRow(Rows()[i].name) << static_cast<int>(i);
        }
    }

    void exchanges() {
        QFETCH(int, row);
        const Row& r = Rows().at(static_cast<std::size_t>(row));
        LoggedBench bench(r.meter, r.baud);
        for (const char* reply : r.replies) {
            bench.backend.ScriptReply(ParseHex(reply));
        }
        for (const Modal& modal : r.modal) {
            bench.Answer(modal);
        }
        bench.Run(r.handler);
        QVERIFY(bench.script.Done());
        const QStringList actual = bench.Lines();
        if (actual != r.expected.Lines()) {
            qWarning("actual:\n  %s\nexpected:\n  %s", qPrintable(actual.join("\n  ")),
                     qPrintable(r.expected.Lines().join("\n  ")));
        }
        QCOMPARE(actual, r.expected.Lines());
        if (bench.window.IsTimerActive(1)) {
            QCOMPARE(bench.window.TimerInterval(1), kPollInterval);
        }
    }
};

MM_QTEST_MAIN(ExchangeTableTest, Language::Chinese)
#include "exchange_table_test.moc"
