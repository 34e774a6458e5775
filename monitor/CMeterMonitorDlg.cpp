// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/CMeterMonitorDlg.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/ExchangeWait.h"
#include "core/PortOpening.h"
#include "link/CFormat.h"
#include "link/Exchange.h"
#include "link/PortNames.h"
#include "meter/AlarmStatus.h"
#include "meter/MeasurementDecoder.h"
#include "meter/MeterMap.h"
#include "meter/PollingRules.h"
#include "meter/Reading.h"
#include "meter/SystemParams.h"
#include "monitor/MeasurementBoxes.h"
#include "monitor/MeterTexts.h"
#include "monitor/MonitorViews.h"
#include "monitor/journal/WindowJournal.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"
#include "ui_CMeterMonitorDlg.h"

namespace {

constexpr int kSystemDataBytes = 2 * meter::kSystemRegisters;

// Template controls that are hidden and stay hidden; their texts are still kept up to date.
// The status edits join them until a meter register for the alarm bytes is known.
constexpr int kHiddenControls[] = {
    IDC_ACCURACY,      IDC_REFRESH_URG,   IDC_TX_TRACE,      IDC_RX_TRACE,      IDC_FACTORY_INIT,
    IDC_LAMP,          IDC_TICKS,         IDC_FAILED,        IDC_FAILED_PCT,    IDC_READ_SYSPARAMS,
    IDC_UNUSED_RADIO,  IDC_SYS_SUMMARY,   IDC_VOLT_STATUS_1, IDC_VOLT_STATUS_2, IDC_VOLT_STATUS_3,
    IDC_CURR_STATUS_0, IDC_CURR_STATUS_1, IDC_CURR_STATUS_2, IDC_CURR_STATUS_3,
};
constexpr const char* kHiddenLabels[] = {"lblTxTrace", "lblRxTrace", "lblPercent", "lblLamp"};

constexpr int kColouredControls[] = {
    IDC_SYS_SUMMARY,   IDC_VOLT_STATUS_1, IDC_VOLT_STATUS_2, IDC_VOLT_STATUS_3,
    IDC_CURR_STATUS_0, IDC_CURR_STATUS_1, IDC_CURR_STATUS_2, IDC_CURR_STATUS_3,
};

QString Decimal(long long value) {
    return QString::fromStdString(CFormat("%lld", value));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CMeterMonitorDlg::CMeterMonitorDlg(SerialBackend& backend, Clock& clock, LineWorker::Mode mode,
                                   QWidget* parent)
    : CDialogBase(kMainWindowControls, parent),
      m_comm(backend),
      m_ui(new Ui::CMeterMonitorDlg),
      m_clock(clock),
      m_link(m_comm, clock, m_txFrame, m_rxBuf),
      m_line(m_comm, m_link, m_txFrame, m_rxBuf),
      m_relay(std::make_unique<ObserverRelay>(m_link, mode == LineWorker::Mode::Inline)),
      m_client(std::make_unique<LineClient>(mode)) {
    m_bPortOpenSeen = m_line.IsOpen();
    m_ui->setupUi(this);
    PrepareMeasurementBoxes(*this);
    ElideLongLines(m_ui->IDC_PORT_SUMMARY);
    // Fixed size (the layout sets it), minimise box but no maximise box, own taskbar entry.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    m_btnRun = m_ui->IDC_RUN;
    for (int id : kHiddenControls) {
        if (QWidget* widget = GetDlgItem(id)) {
            widget->hide();
        }
    }
    for (const char* name : kHiddenLabels) {
        if (auto* widget = findChild<QWidget*>(QString::fromLatin1(name))) {
            widget->hide();
        }
    }
    ConnectButtons();
    m_views = std::make_unique<MonitorViews>(
        *this, m_ui->layoutWindow, *m_relay, [this] { return LineState(); }, mode);
    m_ui->IDCANCEL->setFocus();
}

CMeterMonitorDlg::~CMeterMonitorDlg() {
    DestroyWindow();
    delete m_ui;
}

void CMeterMonitorDlg::ConnectButtons() {
    // No button may become the default: Enter means OK, never a click.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The configuration buttons are connected by config/ (WireCommands).
    connect(m_btnRun, &QPushButton::clicked, this, [this] {
        // The caption answers the click at once; the toggle itself waits its turn.
        m_nRunClicksWaiting += Busy() ? 1 : 0;
        const bool runningAfter = (m_bRunning != 0) != (m_nRunClicksWaiting % 2 == 1);
        if (Busy()) {
            m_btnRun->setText(Tr(runningAfter ? texts::kStop : texts::kRun));
        }
        Input([this] {
            m_nRunClicksWaiting = std::max(0, m_nRunClicksWaiting - 1);
            OnRunStop();
        });
    });
    connect(m_ui->IDC_SCAN, &QPushButton::clicked, this,
            [this] { Input([this] { OnScanAddress(); }); });
    connect(m_ui->IDCANCEL, &QPushButton::clicked, this, &CMeterMonitorDlg::reject);
}

bool CMeterMonitorDlg::UpdateData(bool save, bool prompt) {
    if (!save) {
        SetDlgItemText(IDC_SLAVE_ADDR, Decimal(m_bySlaveAddr));
        return true;
    }
    const QString text = GetDlgItemText(IDC_SLAVE_ADDR);
    unsigned value = 0;
    if (prompt) {
        if (!ExchangeUIntRange(this, GetDlgItem(IDC_SLAVE_ADDR), text, 0, 255, value)) {
            return false;
        }
    } else {
        long long parsed = 0;
        if (!ParseWholeNumber(text, parsed) || parsed < 0 || parsed > 255) {
            return false;
        }
        value = static_cast<unsigned>(parsed);
    }
    m_bySlaveAddr = static_cast<std::uint8_t>(value);
    return true;
}

bool CMeterMonitorDlg::OnInitDialog() {
    UpdateData(false);
    setWindowIcon(ProgramIcon());
    m_nPT = 1;
    m_nCT = 1;
    m_byWiring = 0;
    m_nScanAddr = 1;
    m_nTickCount = 0;
    m_nReplyCount = -1;
    m_bRunning = 0;
    if (const std::optional<int> interval = PollIntervalForBaud(m_nBaudRate)) {
        m_nPollInterval = *interval;
    }
    std::fill(std::begin(m_bVoltAlarm), std::end(m_bVoltAlarm), std::uint8_t{0});
    std::fill(std::begin(m_bCurrAlarm), std::end(m_bCurrAlarm), std::uint8_t{0});
    OnCtlColor();

    // A refused step ends the opening: the window still opens, with the port closed and
    // without the summary and the counters, after one message. Each tick then tries the port
    // again, as after an unplug: the adapter plugged in, the permission given or the other
    // program ended, polling goes on by itself.
    const PortChoice port = CurrentPort();
    const PortOutcome opened =
        OnLine<PortOutcome>([this, port] { return m_line.Open(port, OpeningSteps::Startup); });
    m_portInForce = port;
    if (!opened.ok) {
        ReportPortError(opened.portError);
        m_bPortLost = true;
        m_bNeverOpened = true;
        m_views->Refresh();
        return true;
    }
    m_bPortInUse = true;
    ShowPortSummary();
    emit PortOpened(CurrentPort());
    for (int id : {IDC_TICKS, IDC_FAILED, IDC_FAILED_PCT}) {
        SetDlgItemText(id, QStringLiteral("0"));
    }
    m_views->Refresh();
    return true;
}

bool CMeterMonitorDlg::DestroyWindow() {
    if (m_bDestroyed) {
        return true;
    }
    KillTimer(1);
    // The piece in hand ends first (a factory initialisation is never cut between its
    // steps); then the line is idle and the port is closed here.
    m_client->Drain();
    // Closing a port that has vanished may complain; the window ends all the same.
    m_line.Close();
    // No poll comes any more to confirm the writes still waiting for one.
    m_views->Journal().Close();
    // What the platform's own window destruction does: the remaining timer dies with it.
    KillTimer(2);
    m_bDestroyed = true;
    return true;
}

void CMeterMonitorDlg::OnTimersChanged() {
    if (m_views && !m_bDestroyed) {
        m_views->Refresh();
    }
}

void CMeterMonitorDlg::accept() {
    Input([this] {
        if (UpdateData(true, true)) {
            DestroyWindow();
            QDialog::accept();
        }
    });
}

void CMeterMonitorDlg::reject() {
    Input([this] {
        DestroyWindow();
        QDialog::reject();
    });
}

void CMeterMonitorDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_F1) {
        Input([this] { OnHelp(); });
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // There is no default button: Enter outside a button is the dialog's OK.
        if (qobject_cast<QAbstractButton*>(focusWidget()) == nullptr) {
            accept();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMeterMonitorDlg::OnHelp() {
    ShowProgramHelp(this);
}

void CMeterMonitorDlg::OnTimer(unsigned id) {
    if (m_bDestroyed) {
        return;
    }
    // No tick overlaps another or a command's exchange: one falling due meanwhile runs once
    // afterwards.
    if (m_bInTick || m_client->InFlight() > 0) {
        m_bTickWaiting[id == 2 ? 1 : 0] = true;
        return;
    }
    m_bInTick = true;
    // A tick that runs is the one that waited, if one did.
    m_bTickWaiting[id == 2 ? 1 : 0] = false;
    if (id == 1) {
        PollRequest request;
        request.address = m_bySlaveAddr;
        request.baud = m_nBaudRate;
        request.known = KnownSettings();
        request.powerScale = m_nPowerScale;
        request.retry = RetryChoice();
        m_client->Submit<PollOutcome>(
            [this, request] {
                PollOutcome outcome = m_line.Poll(request);
                LineDone(outcome.portError);
                return outcome;
            },
            [this](PollOutcome& outcome) {
                ApplyPoll(outcome);
                EndTick(outcome.portError);
            });
    } else if (id == 2) {
        ProbeRequest request;
        request.baud = m_nBaudRate;
        request.retry = RetryChoice();
        // Scan ticks are not failed polls.
        const ScanStep step = NextScanStep(m_nScanAddr);
        request.address = static_cast<std::uint8_t>(step.probe);
        m_client->Submit<ProbeOutcome>(
            [this, request] {
                ProbeOutcome outcome = m_line.Probe(request);
                LineDone(outcome.portError);
                return outcome;
            },
            [this, step](ProbeOutcome& outcome) {
                ApplyProbe(outcome, step);
                EndTick(outcome.portError);
            });
    } else {
        m_bInTick = false;
    }
}

void CMeterMonitorDlg::LineDone(const std::optional<PortError>& error) {
    // A port that failed lets go of its device at once, before any message.
    if (error) {
        m_line.Release();
    }
    m_bPortOpenSeen = m_line.IsOpen();
}

void CMeterMonitorDlg::EndTick(std::optional<PortError> error) {
    m_bInTick = false;
    // The tick is over: its message no longer holds up the ticks after it.
    ReportPortError(std::move(error), false);
    // A tick that fell due while this one was on the wire goes to the line now, before what
    // this one changed is painted: the paint would otherwise lengthen every period.
    if (m_inputs.empty() && !m_client->Inline()) {
        RunWaiting();
    }
    Resume();
}

bool CMeterMonitorDlg::Busy() const {
    return m_bInTick || m_client->InFlight() > 0 || m_nInputDepth > 0;
}

void CMeterMonitorDlg::Input(std::function<void()> action) {
    if (!Busy() && m_inputs.empty()) {
        RunInput(action);
        return;
    }
    // After the tick, command or input in hand, in the order given.
    m_inputs.push_back(std::move(action));
}

void CMeterMonitorDlg::RunInput(const std::function<void()>& action) {
    // While its boxes are open, the next input waits: one box at a time.
    ++m_nInputDepth;
    action();
    --m_nInputDepth;
    Resume();
}

void CMeterMonitorDlg::Command(std::function<void()> handler) {
    Input([this, handler = std::move(handler)] {
        // What the last command said in the strip is no longer news.
        m_views->ShowNote(QString());
        ++m_nCommandDepth;
        handler();
        --m_nCommandDepth;
    });
}

void CMeterMonitorDlg::Resume() {
    if (m_bResumeQueued || m_bDestroyed) {
        return;
    }
    m_bResumeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bResumeQueued = false;
        RunWaiting();
    });
}

void CMeterMonitorDlg::RunWaiting() {
    while (!m_inputs.empty() && !Busy() && !m_bDestroyed) {
        std::function<void()> action = std::move(m_inputs.front());
        m_inputs.pop_front();
        RunInput(action);
    }
    if (Busy() || m_bDestroyed) {
        return;
    }
    // A tick that fell due meanwhile runs once, if its timer still runs.
    for (unsigned id : {1U, 2U}) {
        bool& waiting = m_bTickWaiting[id - 1];
        if (waiting && !Busy()) {
            waiting = false;
            if (IsTimerActive(static_cast<int>(id))) {
                OnTimer(id);
            }
        }
    }
}

meter::SettingsBlock CMeterMonitorDlg::KnownSettings() const {
    meter::SettingsBlock known = meter::ParseSettingsBlock(m_sysParams);
    known.address = m_bySlaveAddr;
    known.wiring = m_byWiring;
    known.pt = static_cast<std::uint16_t>(m_nPT);
    known.ct = static_cast<std::uint16_t>(m_nCT);
    known.accuracy = m_byAccuracy;
    return known;
}

void CMeterMonitorDlg::ShowExchange(const ExchangeReport& report) {
    m_strTrace = Text(report.requestTrace);
    SetDlgItemText(IDC_TX_TRACE, m_strTrace);
    if (report.collected) {
        m_nLastCollect = report.result.count;
    }
}

void CMeterMonitorDlg::ApplyPoll(PollOutcome& outcome) {
    ApplyReopened(outcome.reopened);
    ++m_nTickCount;
    SetDlgItemText(IDC_TICKS, Decimal(m_nTickCount));
    ShowExchange(outcome.settings);
    if (outcome.settingsData) {
        ApplySystemParams(*outcome.settingsData);
    }
    ShowExchange(outcome.measurement);
    m_lastPollVerdict = outcome.Verdict();
    if (outcome.reading) {
        m_statusBytes = outcome.alarms;
        DecodeMeasurements(*outcome.reading);
        m_strTrace += Text(outcome.receiveTrace);
        SetDlgItemText(IDC_RX_TRACE, m_strTrace);
        ++m_nReplyCount;
    }
    ShowStatistics();
    outcome.settingsInForce = KnownSettings();
    outcome.settingsKnown = m_bSettingsBlockSeen;
    outcome.ticks = m_nTickCount;
    outcome.replies = m_nReplyCount;
    m_views->PollTicked(outcome);
}

void CMeterMonitorDlg::ApplySystemParams(const std::array<std::uint8_t, 38>& block) {
    std::memcpy(m_sysParams, block.data(), kSystemDataBytes);
    m_bSettingsBlockSeen = true;
    const meter::SettingsBlock params = meter::ParseSettingsBlock(m_sysParams);
    m_bySlaveAddr = params.address;
    m_nPT = params.pt;
    m_nCT = params.ct;
    // Exponents past the table have no power of ten; 0 marks them in the summary.
    m_nDecimalScale = DecimalScaleFor(params.exponent).value_or(0);
    m_byAccuracy = params.accuracy;
    m_byWiring = params.wiring;
    SetDlgItemText(IDC_SYS_SUMMARY,
                   Text(SystemParamSummary(params.shown, m_byAccuracy, m_nDecimalScale)));
    m_nPowerScale = meter::kPowerScaleAfterSettingsRead;
    SetDlgItemText(IDC_ACCURACY, Tr(AccuracyCaption(m_byAccuracy)));
}

void CMeterMonitorDlg::ApplyProbe(const ProbeOutcome& outcome, const ScanStep& step) {
    ApplyReopened(outcome.reopened);
    ++m_nTickCount;
    SetDlgItemText(IDC_TICKS, Decimal(m_nTickCount));
    ++m_nReplyCount;
    if (outcome.probed) {
        m_nScanAddr = step.probe;
        ShowProbe(outcome.probe, step.probe);
        m_nScanAddr = step.next;
    }
    m_views->ProbeTicked(outcome, step.probe);
}

void CMeterMonitorDlg::ShowStatistics() {
    SetDlgItemText(IDC_FAILED, Text(FailedPollsText(m_nTickCount, m_nReplyCount)));
    SetDlgItemText(IDC_FAILED_PCT, Text(FailedPercentText(m_nTickCount, m_nReplyCount)));
}

WindowLineState CMeterMonitorDlg::LineState() const {
    // The strip keeps counts of its own: the labels' arithmetic is the template's.
    WindowLineState state;
    state.polling = IsTimerActive(1);
    state.scanning = IsTimerActive(2);
    state.baud = m_nBaudRate;
    state.parity = m_nParity;
    state.port =
        m_strCommPath.isEmpty() ? PortDeviceName(m_nCommPort) : m_strCommPath.toStdString();
    state.address = m_bySlaveAddr;
    // Inline the line is this thread's; threaded, what its last piece of work left.
    state.portOpen = m_client->Inline() ? m_line.IsOpen() : m_bPortOpenSeen.load();
    return state;
}

void CMeterMonitorDlg::OnRunStop() {
    KillTimer(2);
    UpdateData(true);
    m_bRunning = m_bRunning == 0 ? 1 : 0;
    if (m_bRunning != 0) {
        SetTimer(1, m_nPollInterval);
        m_btnRun->setText(Tr(texts::kStop));
    } else {
        KillTimer(1);
        m_btnRun->setText(Tr(texts::kRun));
    }
}

void CMeterMonitorDlg::OnScanAddress() {
    KillTimer(1);
    m_nScanAddr = 1;
    m_views->ScanStarted();
    SetTimer(2, m_nPollInterval);
}

void CMeterMonitorDlg::ProbeAddress(int address) {
    ProbeRequest request;
    request.address = static_cast<std::uint8_t>(address);
    request.baud = m_nBaudRate;
    const ProbeOutcome outcome =
        OnLine<ProbeOutcome>([this, request] { return m_line.Probe(request); });
    ShowProbe(outcome.probe, address);
}

void CMeterMonitorDlg::ShowProbe(const ExchangeReport& report, int address) {
    // The probe overwrites the address below in any case: bad text stays silent.
    UpdateData(true, false);
    ShowExchange(report);
    m_bySlaveAddr = static_cast<std::uint8_t>(address);
    SetDlgItemText(IDC_SLAVE_ADDR, Decimal(address));
    if (report.result.Found()) {
        KillTimer(2);
        ShowPortSummary(true);
    }
}

void CMeterMonitorDlg::DecodeMeasurements(const meter::Reading& reading) {
    // A tick must not open a box: bad text in the address box leaves the address alone.
    UpdateData(true, false);
    for (const Measurement& m : reading.quantities) {
        SetDlgItemText(m.id, Text(m.text));
        GetDlgItem(m.id)->setToolTip(Text(m.text));
    }
    DecodeAlarmStatus();
}

void CMeterMonitorDlg::DecodeAlarmStatus() {
    // Taken once: a later decode without status bytes leaves flags and texts as they are.
    const std::optional<AlarmBytes> bytes = std::exchange(m_statusBytes, std::nullopt);
    if (!bytes) {
        return;
    }
    const AlarmDecode decoded = DecodeAlarmBytes(bytes->voltage, bytes->current);
    std::copy(std::begin(decoded.volt), std::end(decoded.volt), std::begin(m_bVoltAlarm));
    std::copy(std::begin(decoded.curr), std::end(decoded.curr), std::begin(m_bCurrAlarm));
    for (const AlarmField& field : decoded.fields) {
        SetDlgItemText(field.id, Tr(AlarmText(field)));
    }
    OnCtlColor();
}

void CMeterMonitorDlg::OnCtlColor() {
    for (int id : kColouredControls) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id));
        if (edit == nullptr) {
            continue;
        }
        const bool flagged = AlarmFlagForControl(id, m_bVoltAlarm, m_bCurrAlarm).value_or(false);
        const bool red = flagged && edit->isEnabled() && !edit->isReadOnly();
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, red ? QColor(255, 0, 0) : QColor(0, 0, 0));
        edit->setPalette(palette);
    }
}

ExchangeReport CMeterMonitorDlg::Exchange(const ExchangeRequest& request) {
    const ExchangeReport report =
        OnLine<ExchangeReport>([this, request] { return m_line.Exchange(request); });
    ShowExchange(report);
    return report;
}

ExchangeReport CMeterMonitorDlg::SweepProbe(std::uint8_t address, std::uint32_t waitMs,
                                            std::uint32_t begunWaitMs) {
    const ExchangeReport report = OnLine<ExchangeReport>([this, address, waitMs, begunWaitMs] {
        return m_line.SweepProbe(address, waitMs, begunWaitMs);
    });
    ShowExchange(report);
    return report;
}

TransactionResult CMeterMonitorDlg::Exchange(std::int16_t length,
                                             const TransactionOptions& options) {
    ExchangeRequest request;
    request.frame.assign(m_txFrame, m_txFrame + std::max<std::int16_t>(length, 0));
    request.options = options;
    return Exchange(request).result;
}
