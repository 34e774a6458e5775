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

#include "core/ExchangeWait.h"
#include "link/CFormat.h"
#include "link/Exchange.h"
#include "link/SettingsText.h"
#include "meter/AlarmStatus.h"
#include "meter/MeasurementDecoder.h"
#include "meter/MeterMap.h"
#include "meter/PollingRules.h"
#include "meter/SystemParams.h"
#include "monitor/CommandMenus.h"
#include "monitor/MeasurementBoxes.h"
#include "monitor/MeterTexts.h"
#include "monitor/MonitorViews.h"
#include "monitor/PortErrorText.h"
#include "monitor/PortOpening.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"
#include "ui_CMeterMonitorDlg.h"

namespace {

using meter::kMeasureBlock;
using meter::kMeasureRegisters;
using meter::kProbeRegisters;
using meter::kSystemBlock;
using meter::kSystemRegisters;

constexpr int kSystemDataBytes = 2 * kSystemRegisters;
constexpr int kMeasureDataBytes = 2 * kMeasureRegisters;
// The receive trace covers the first 85 bytes of the buffer, wherever the reply starts.
constexpr int kRxTraceBytes = 85;
// The two status bytes sit past the end of an 87-byte reply that starts the buffer.
constexpr int kVoltStatusIndex = 95;
constexpr int kCurrStatusIndex = 96;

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

struct ButtonHandler {
    int id;
    void (CMeterMonitorDlg::*handler)();
};
constexpr ButtonHandler kButtonHandlers[] = {
    {IDC_COMM_SETTINGS, &CMeterMonitorDlg::OnCommSettings},
    {IDC_METER_SETTINGS, &CMeterMonitorDlg::OnMeterSettings},
    {IDC_CHANGE_ADDR, &CMeterMonitorDlg::OnChangeSlaveAddr},
    {IDC_ACCURACY, &CMeterMonitorDlg::OnToggleAccuracy},
    {IDC_SCAN, &CMeterMonitorDlg::OnScanAddress},
    {IDC_RUN, &CMeterMonitorDlg::OnRunStop},
    {IDC_REFRESH_URG, &CMeterMonitorDlg::OnRefreshUrg},
    {IDC_FACTORY_INIT, &CMeterMonitorDlg::OnFactoryInit},
    {IDC_READ_SYSPARAMS, &CMeterMonitorDlg::OnReadSysParams},
    {IDC_CLEAR_ENERGY, &CMeterMonitorDlg::OnClearEnergy},
};

QString Decimal(long long value) {
    return QString::fromStdString(CFormat("%lld", value));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CMeterMonitorDlg::CMeterMonitorDlg(SerialBackend& backend, Clock& clock, QWidget* parent)
    : CDialogBase(kMainWindowControls, parent),
      m_comm(backend),
      m_ui(new Ui::CMeterMonitorDlg),
      m_clock(clock),
      m_link(m_comm, clock, m_txFrame, m_rxBuf) {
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
    m_views = std::make_unique<MonitorViews>(*this, m_ui->layoutWindow);
    AddSettingsMenu(*this, *m_views->MenuBar(), m_views->Settings());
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
    for (const ButtonHandler& entry : kButtonHandlers) {
        auto* button = qobject_cast<QPushButton*>(GetDlgItem(entry.id));
        const auto handler = entry.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    }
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
    // without the summary and the counters, after one message.
    if (!OpenInStartupOrder(m_comm, CurrentPort())) {
        ReportPortError();
        m_views->Refresh();
        return true;
    }
    m_bPortInUse = true;
    ShowPortSummary();
    emit PortOpened(CurrentPort());
    SetDlgItemText(IDC_TICKS, QStringLiteral("0"));
    SetDlgItemText(IDC_FAILED, QStringLiteral("0"));
    SetDlgItemText(IDC_FAILED_PCT, QStringLiteral("0"));
    m_views->Refresh();
    return true;
}

bool CMeterMonitorDlg::DestroyWindow() {
    if (m_bDestroyed) {
        return true;
    }
    KillTimer(1);
    m_comm.SetPortOpen(false);
    // Closing a port that has vanished may complain; the window ends all the same.
    (void)m_comm.TakeError();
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
    if (UpdateData(true, true)) {
        DestroyWindow();
        QDialog::accept();
    }
}

void CMeterMonitorDlg::reject() {
    DestroyWindow();
    QDialog::reject();
}

void CMeterMonitorDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_F1) {
        OnHelp();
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

void CMeterMonitorDlg::OfferMaintenance() {
    if (!m_bMaintenanceOffered) {
        AddMaintenanceMenu(*this, *m_views->MenuBar());
        m_bMaintenanceOffered = true;
    }
}

void CMeterMonitorDlg::OnHelp() {
    ShowProgramHelp(this);
}

void CMeterMonitorDlg::OnTimer(unsigned id) {
    // A tick arriving while one runs (only possible inside its port error box) is dropped.
    if (m_bInTick || m_bDestroyed) {
        return;
    }
    m_bInTick = true;
    RetryLostPort();
    ++m_nTickCount;
    SetDlgItemText(IDC_TICKS, Decimal(m_nTickCount));
    if (id == 1) {
        PollSystemParams();
        PollMeasurements();
        ShowStatistics();
        m_views->PollTicked();
    } else if (id == 2) {
        // Scan ticks are not failed polls.
        ++m_nReplyCount;
        // Without a port a probe proves nothing: the scan waits at its address.
        if (!m_bPortLost) {
            const ScanStep step = NextScanStep(m_nScanAddr);
            m_nScanAddr = step.probe;
            ProbeAddress(step.probe);
            m_nScanAddr = step.next;
        }
        m_views->Refresh();
    }
    ReportPortError();
    m_bInTick = false;
}

TransactionResult CMeterMonitorDlg::ReadBlock(std::uint16_t first, std::uint16_t registers) {
    // Polling reads do not flush: late bytes of an earlier reply are skipped by the search.
    const std::int16_t length = BuildReadRequest(m_txFrame, m_bySlaveAddr, first, registers);
    TransactionOptions options;
    options.flush = FlushAt::None;
    options.function = kFnReadHolding;
    options.address = m_bySlaveAddr;
    options.replyLength = ReadReplyLength(registers);
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, options.replyLength, m_nBaudRate);
    return Exchange(length, options);
}

void CMeterMonitorDlg::PollSystemParams() {
    const TransactionResult result = ReadBlock(kSystemBlock, kSystemRegisters);
    if (!result.Found()) {
        return;
    }
    const std::int16_t at = result.found;
    std::memcpy(m_sysParams, m_rxBuf + at + 3, kSystemDataBytes);
    const SystemParams params = ParseSystemParams(m_sysParams);
    m_bySlaveAddr = params.slaveAddr;
    m_nPT = params.pt;
    m_nCT = params.ct;
    // Exponents past the table have no power of ten; 0 marks them in the summary.
    m_nDecimalScale = DecimalScaleFor(params.exponent).value_or(0);
    m_byAccuracy = params.accuracy;
    m_byWiring = params.wiring;
    SetDlgItemText(IDC_SYS_SUMMARY,
                   Text(SystemParamSummary(params.shown, m_byAccuracy, m_nDecimalScale)));
    m_nPowerScale = 4;
    SetDlgItemText(IDC_ACCURACY, Tr(AccuracyCaption(m_byAccuracy)));
}

void CMeterMonitorDlg::PollMeasurements() {
    const TransactionResult result = ReadBlock(kMeasureBlock, kMeasureRegisters);
    m_lastPollVerdict = result.verdict;
    m_nMeasureAt = result.Found() ? static_cast<std::int16_t>(result.found + 3) : std::int16_t{-1};
    if (result.Found()) {
        DecodeMeasurements(static_cast<std::int16_t>(result.found + 3));
    }
}

void CMeterMonitorDlg::ShowStatistics() {
    SetDlgItemText(IDC_FAILED, Text(FailedPollsText(m_nTickCount, m_nReplyCount)));
    SetDlgItemText(IDC_FAILED_PCT, Text(FailedPercentText(m_nTickCount, m_nReplyCount)));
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
    SetTimer(2, m_nPollInterval);
}

void CMeterMonitorDlg::ProbeAddress(int address) {
    // The probe overwrites the address below in any case: bad text stays silent.
    UpdateData(true, false);
    const auto probed = static_cast<std::uint8_t>(address);
    const std::int16_t length = BuildReadRequest(m_txFrame, probed, kSystemBlock, kProbeRegisters);
    TransactionOptions options;
    options.flush = FlushAt::BeforeRequest;
    options.function = kFnReadHolding;
    options.address = probed;
    options.replyLength = ReadReplyLength(kProbeRegisters);
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, options.replyLength, m_nBaudRate);
    const TransactionResult result = Exchange(length, options);
    m_bySlaveAddr = probed;
    SetDlgItemText(IDC_SLAVE_ADDR, Decimal(address));
    if (result.Found()) {
        KillTimer(2);
        ShowPortSummary(true);
    }
}

void CMeterMonitorDlg::DecodeMeasurements(std::int16_t p) {
    // A tick must not open a box: bad text in the address box leaves the address alone.
    UpdateData(true, false);
    if (p < 0 || p + kMeasureDataBytes > kRxBufSize) {
        return;
    }
    for (const ControlText& entry :
         DecodeMeasurementTexts(m_rxBuf + p, m_nPT, m_nCT, m_nPowerScale)) {
        SetDlgItemText(entry.id, Text(entry.text));
        GetDlgItem(entry.id)->setToolTip(Text(entry.text));
    }
    DecodeAlarmStatus();
    m_strTrace += Text(HexTrace(m_rxBuf, kRxTraceBytes));
    SetDlgItemText(IDC_RX_TRACE, m_strTrace);
    ++m_nReplyCount;
}

void CMeterMonitorDlg::DecodeAlarmStatus() {
    // Bytes past what this collection delivered are left over from an older reception and
    // say nothing about the meter now.
    if (m_nLastCollect <= kCurrStatusIndex) {
        return;
    }
    const AlarmDecode decoded =
        DecodeAlarmBytes(m_rxBuf[kVoltStatusIndex], m_rxBuf[kCurrStatusIndex]);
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

TransactionResult CMeterMonitorDlg::Exchange(std::int16_t length,
                                             const TransactionOptions& options) {
    const TransactionResult result = m_link.Transact(length, options);
    m_strTrace = Text(length > 0 ? HexTrace(m_txFrame, length) : std::string());
    SetDlgItemText(IDC_TX_TRACE, m_strTrace);
    if (options.collect) {
        m_nLastCollect = result.count;
    }
    return result;
}

void CMeterMonitorDlg::FlushInput() {
    if (m_comm.GetPortOpen()) {
        ::FlushInput(m_comm);
    }
}

PortChoice CMeterMonitorDlg::CurrentPort() const {
    return {m_nCommPort, m_strCommPath.toStdString(), m_nBaudRate, m_nParity};
}

void CMeterMonitorDlg::TakePort(const PortChoice& port) {
    m_nCommPort = port.number;
    m_strCommPath = QString::fromStdString(port.path);
    m_nBaudRate = port.baud;
    m_nParity = port.parity;
}

bool CMeterMonitorDlg::ReopenPort() {
    m_comm.SetPortOpen(false);
    // Closing a port that has gone away complains; the opening below is what counts.
    (void)m_comm.TakeError();
    const PortChoice port = CurrentPort();
    m_comm.SetCommPort(port.number);
    m_comm.SetCommPortPath(port.path);
    m_bPortInUse = m_comm.SetSettings(port.Settings()) && m_comm.SetPortOpen(true);
    // The user's own choice replaces any retrying of the old port.
    m_bPortLost = false;
    m_views->Refresh();
    return m_bPortInUse;
}

bool CMeterMonitorDlg::ReopenTakenPort() {
    if (!ReopenPort()) {
        ReportPortError();
        return false;
    }
    ShowPortSummary();
    emit PortOpened(CurrentPort());
    return true;
}

void CMeterMonitorDlg::RetryLostPort() {
    if (!m_bPortLost) {
        return;
    }
    if (!OpenInStartupOrder(m_comm, CurrentPort())) {
        // Still away: the one message was shown when the port was lost.
        m_comm.SetPortOpen(false);
        (void)m_comm.TakeError();
        return;
    }
    m_bPortLost = false;
    m_bPortInUse = true;
    ShowPortSummary();
}

void CMeterMonitorDlg::ShowPortSummary(bool compact) {
    SetDlgItemText(IDC_PORT_SUMMARY, Text(PortSummaryText(PortLabel().toStdString(), m_nBaudRate,
                                                          m_nParity, compact, TrText)));
    // A long device path shows elided in the box.
    GetDlgItem(IDC_PORT_SUMMARY)->setToolTip(PortLabel());
}

bool CMeterMonitorDlg::ReportPortError() {
    std::optional<PortError> error = m_comm.TakeError();
    if (!error) {
        return false;
    }
    // The descriptor goes at once, before the message, so the device can come back while the
    // box is open. A port that failed in use is tried again on every tick (RetryLostPort);
    // one that could not be opened waits for the communication settings.
    if (m_comm.GetPortOpen()) {
        m_comm.SetPortOpen(false);
        (void)m_comm.TakeError();
    }
    m_bPortLost = m_bPortInUse;
    m_bPortInUse = false;
    if (m_strCommPath.isEmpty()) {
        // The user chose a number: name it, and the device it stands for.
        const std::string number = PortLabel().toStdString();
        if (error->device.empty()) {
            error->device = number;
        } else if (error->device != number) {
            error->device = number + " (" + error->device + ")";
        }
    }
    AfxMessageBox(this, Text(PortErrorText(*error, TrPortWords)));
    return true;
}

QString CMeterMonitorDlg::PortLabel() const {
    return m_strCommPath.isEmpty() ? Decimal(m_nCommPort) : m_strCommPath;
}
