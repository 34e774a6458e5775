// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration and maintenance commands of the main window. Each one stops polling
// (timer 1) while it talks to the meter and starts it again on every way out; the address
// scan (timer 2) is never touched.

#include <chrono>
#include <optional>
#include <string>

#include "config/CMeterSettingsDlg.h"
#include "config/CSlaveAddressDlg.h"
#include "core/ExchangeWait.h"
#include "core/ReadingFields.h"
#include "link/CFormat.h"
#include "link/Exchange.h"
#include "link/NetworkPort.h"
#include "link/PortNames.h"
#include "meter/MeterCommands.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MeterTexts.h"
#include "monitor/journal/WindowJournal.h"
#include "monitor/journal/WindowWrite.h"
#include "res/Texts.h"
#include "ui/Language.h"

namespace {

// The line a factory initialisation leaves the meter at: 9600 baud, no parity.
constexpr int kFactoryBaud = 9600;
constexpr int kFactoryParity = 0;

// A lost or closed port makes every later step of a command fail the same way: the user
// hears about it once per command, the repeats are dropped.
class PortErrorGate {
public:
    explicit PortErrorGate(CMeterMonitorDlg& window) : m_window(window) {}

    // The error the line's last step left.
    void Check() { Check(m_window.TakeLineError()); }
    void Check(std::optional<PortError> error) {
        if (!m_shown) {
            m_shown = m_window.ReportPortError(std::move(error));
        }
    }

private:
    CMeterMonitorDlg& m_window;
    bool m_shown = false;
};

// A request built apart from the line's buffers, to go out as it stands.
class Request {
public:
    std::uint8_t* Frame() { return m_frame; }
    ExchangeRequest With(std::int16_t length, const TransactionOptions& options) const {
        return {std::vector<std::uint8_t>(m_frame, m_frame + length), options};
    }

private:
    std::uint8_t m_frame[kTxFrameSize] = {};
};

AskedWrite Asked(const char* kind, unsigned number) {
    return {kind, {std::to_string(number), true}};
}

AskedWrite Asked(const char* kind, const char* word) {
    return {kind, {word, false}};
}

// A write through the window's line, and its line in the journal, which adds the settings
// as it knows them; the block polled next follows it. No frame is sent for the record.
ExchangeReport Written(CMeterMonitorDlg& w, const ExchangeRequest& request,
                       const AskedWrite& asked) {
    const auto sentAt = std::chrono::system_clock::now();
    const ExchangeReport report = w.Exchange(request);
    JournalWrite line = WindowWriteLine(asked, request, report);
    line.time = sentAt;
    const PortChoice port = w.CurrentPort();
    line.port = port.path.empty() ? PortDeviceName(port.number) : port.path;
    line.line = port.Settings();
    w.Views().Journal().Wrote(line);
    return report;
}

// The usual exchange: flush, send, wait, collect, search at the window's address.
ExchangeReport ExchangeConfirmed(CMeterMonitorDlg& w, const Request& request, std::int16_t length,
                                 std::uint8_t function, std::int16_t replyLength,
                                 const AskedWrite& asked, PortErrorGate& gate) {
    TransactionOptions options;
    options.flush = FlushAt::BeforeRequest;
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, replyLength, w.m_nBaudRate);
    options.function = function;
    options.address = w.m_bySlaveAddr;
    options.replyLength = replyLength;
    const ExchangeReport report = Written(w, request.With(length, options), asked);
    gate.Check();
    return report;
}

// Write one register and wait for the meter's echo.
ExchangeReport WriteSingle(CMeterMonitorDlg& w, std::uint16_t reg, std::uint16_t value,
                           const AskedWrite& asked, PortErrorGate& gate) {
    Request request;
    const std::int16_t length = BuildWriteSingle(request.Frame(), w.m_bySlaveAddr, reg, value);
    return ExchangeConfirmed(w, request, length, kFnWriteSingle, kWriteReplyLength, asked, gate);
}

bool WriteSingleConfirmed(CMeterMonitorDlg& w, std::uint16_t reg, std::uint16_t value,
                          const AskedWrite& asked, PortErrorGate& gate) {
    return WriteSingle(w, reg, value, asked, gate).result.Found();
}

// Write a ratio into a register pair (the second register gets 0) and wait for the
// meter's acknowledgement.
bool WriteRatioConfirmed(CMeterMonitorDlg& w, std::uint16_t reg, unsigned ratio,
                         const AskedWrite& asked, PortErrorGate& gate) {
    Request request;
    const std::int16_t length =
        BuildWriteTwo(request.Frame(), w.m_bySlaveAddr, reg, static_cast<std::uint16_t>(ratio), 0);
    return ExchangeConfirmed(w, request, length, kFnWriteMultiple, kWriteReplyLength, asked, gate)
        .result.Found();
}

// How a command hands the line back to polling.
enum class Ending {
    FlushAndRestart,  // empty the receive buffer, then restart timer 1
    Restart,          // restart timer 1 as it is
};

void EndCommand(CMeterMonitorDlg& w, Ending ending, PortErrorGate& gate) {
    if (ending == Ending::FlushAndRestart) {
        gate.Check(w.FlushInput());
    }
    w.SetTimer(1, w.m_nPollInterval);
}

// The failure of a parity write, naming the parity the host has switched to.
const char* ParityFailedText(int parity) {
    switch (parity) {
        case 1:
            return texts::kParityFailedHostOdd;
        case 2:
            return texts::kParityFailedHostEven;
        default:
            return texts::kParityFailedHostNone;
    }
}

// Over a gateway the new line settings reach the meter only: its serial side must then be
// changed by hand. Asked before anything is written; true to go on.
bool ConfirmGatewayLine(CMeterMonitorDlg& w, const PortChoice& chosen) {
    const std::string gateway = GatewayLabel(w.m_strCommPath.toStdString());
    if (gateway.empty() || (chosen.baud == w.m_nBaudRate && chosen.parity == w.m_nParity)) {
        return true;
    }
    const std::string parity = TrText(chosen.parity == 1   ? texts::kParityOdd
                                      : chosen.parity == 2 ? texts::kParityEven
                                                           : texts::kParityNone);
    const std::string question = CFormat(TrText(texts::kConfirmGatewayLine).c_str(),
                                         gateway.c_str(), chosen.baud, parity.c_str());
    return AfxConfirm(&w, QString::fromStdString(question));
}

void ShowSlaveAddress(CMeterMonitorDlg& w) {
    w.SetDlgItemText(IDC_SLAVE_ADDR, QString::fromStdString(CFormat("%d", w.m_bySlaveAddr)));
}

// Dialog 130 preset with the window's port; nothing when cancelled or never wired.
std::optional<PortChoice> ChoosePort(CMeterMonitorDlg& w, const QString& caption = QString()) {
    if (!w.m_portDialog) {
        return std::nullopt;
    }
    return w.m_portDialog(&w, w.CurrentPort(), caption);
}

}  // namespace

void CMeterMonitorDlg::OnCommSettings() {
    KillTimer(1);
    PortErrorGate gate(*this);
    const std::optional<PortChoice> picked = ChoosePort(*this);
    if (picked && ConfirmGatewayLine(*this, *picked)) {
        const PortChoice chosen = *picked;
        // Both writes go out at the host's old settings; the host follows only afterwards.
        PortChoice next = CurrentPort();
        if (chosen.baud != m_nBaudRate) {
            const std::optional<std::uint16_t> code = meter::BaudCode(chosen.baud);
            const bool confirmed =
                code && WriteSingleConfirmed(
                            *this, reg::kBaud, *code,
                            Asked(journal_kind::kBaud, static_cast<unsigned>(chosen.baud)), gate);
            if (confirmed) {
                next.baud = chosen.baud;
            }
            AfxMessageBox(this, Tr(confirmed ? texts::kBaudOk : texts::kBaudFailed));
        }
        if (chosen.parity != m_nParity) {
            const std::optional<std::uint16_t> code = meter::ParityCode(chosen.parity);
            const bool confirmed =
                code &&
                WriteSingleConfirmed(*this, reg::kParity, *code,
                                     Asked(journal_kind::kParity, ParityName(chosen.parity)), gate);
            // The host takes the chosen parity either way; the message says so.
            AfxMessageBox(this, Tr(confirmed ? texts::kParityOk : ParityFailedText(chosen.parity)));
        }
        // The chosen port and parity are taken whatever the meter said; the new baud rate
        // only when the meter confirmed it.
        next.number = chosen.number;
        next.path = chosen.path;
        next.parity = chosen.parity;
        TakePort(next);
        gate.Check();
        if (!ReopenTakenPort()) {
            // The summary keeps its text and polling stays off until the user retries.
            return;
        }
    }
    EndCommand(*this, Ending::FlushAndRestart, gate);
}

void CMeterMonitorDlg::OnLocalPortSettings() {
    KillTimer(1);
    PortErrorGate gate(*this);
    if (const std::optional<PortChoice> picked = ChoosePort(*this, Tr(texts::kLocalPortOnly))) {
        // Nothing goes to the meter: the host follows a meter already at other settings.
        TakePort(*picked);
        if (!ReopenTakenPort()) {
            return;
        }
    }
    EndCommand(*this, Ending::FlushAndRestart, gate);
}

void CMeterMonitorDlg::OnMeterSettings() {
    CMeterSettingsDlg dlg(this);
    dlg.m_nPT = m_nPT;
    dlg.m_nCT = m_nCT;
    dlg.m_byWiring = m_byWiring;
    KillTimer(1);
    PortErrorGate gate(*this);
    if (dlg.DoModal() == IDOK) {
        // Each setting is taken as soon as the meter confirms it; the first refusal ends
        // the sequence.
        if (!WriteRatioConfirmed(*this, reg::kPt, dlg.m_nPT, Asked(journal_kind::kPt, dlg.m_nPT),
                                 gate)) {
            AfxMessageBox(this, Tr(texts::kPtFailed));
            EndCommand(*this, Ending::FlushAndRestart, gate);
            return;
        }
        m_nPT = dlg.m_nPT;
        if (!WriteRatioConfirmed(*this, reg::kCt, dlg.m_nCT, Asked(journal_kind::kCt, dlg.m_nCT),
                                 gate)) {
            AfxMessageBox(this, Tr(texts::kCtFailed));
            EndCommand(*this, Ending::FlushAndRestart, gate);
            return;
        }
        m_nCT = dlg.m_nCT;
        if (!WriteSingleConfirmed(*this, reg::kWiring, dlg.m_byWiring,
                                  Asked(journal_kind::kWiring, dlg.m_byWiring), gate)) {
            AfxMessageBox(this, Tr(texts::kWiringFailed));
            EndCommand(*this, Ending::FlushAndRestart, gate);
            return;
        }
        m_byWiring = dlg.m_byWiring;
        AfxMessageBox(this, Tr(texts::kMeterParamsOk));
    }
    EndCommand(*this, Ending::FlushAndRestart, gate);
}

void CMeterMonitorDlg::OnChangeSlaveAddr() {
    KillTimer(1);
    PortErrorGate gate(*this);
    CSlaveAddressDlg dlg(this);
    dlg.m_byNewAddr = m_bySlaveAddr;
    if (dlg.DoModal() == IDOK) {
        // Sent to the old address and confirmed from it: the meter moves only after replying.
        if (WriteSingleConfirmed(*this, reg::kAddress, dlg.m_byNewAddr,
                                 Asked(journal_kind::kAddress, dlg.m_byNewAddr), gate)) {
            m_bySlaveAddr = dlg.m_byNewAddr;
            ShowSlaveAddress(*this);
            // Said in the strip, not in a box: the engineer sees it without a click.
            Views().ShowNote(QString::fromStdString(CFormat(
                TrText(texts::kStripAddressChanged).c_str(), static_cast<int>(m_bySlaveAddr))));
        } else {
            AfxMessageBox(this, Tr(texts::kAddressFailed));
        }
    }
    EndCommand(*this, Ending::Restart, gate);
}

void CMeterMonitorDlg::OnToggleAccuracy() {
    KillTimer(1);
    PortErrorGate gate(*this);
    const std::uint8_t next = m_byAccuracy == 0 ? 1 : 0;
    const std::string question =
        CFormat(TrText(texts::kConfirmAccuracy).c_str(), TrText(AccuracyCaption(next)).c_str());
    if (!AfxConfirm(this, QString::fromStdString(question))) {
        EndCommand(*this, Ending::Restart, gate);
        return;
    }
    // The member keeps the toggled flag whatever the meter answers.
    m_byAccuracy = next;
    const ExchangeReport report =
        WriteSingle(*this, reg::kAccuracy, m_byAccuracy,
                    Asked(journal_kind::kAccuracy, AccuracyClass(m_byAccuracy)), gate);
    if (report.result.Found()) {
        // The echo is read where a reply at the start of the buffer has its value byte.
        if (report.head[5] == 0) {
            SetDlgItemText(IDC_ACCURACY, Tr(texts::kAccuracy05));
        } else if (report.head[5] == 1) {
            SetDlgItemText(IDC_ACCURACY, Tr(texts::kAccuracy02));
        }
    }
    EndCommand(*this, Ending::Restart, gate);
}

void CMeterMonitorDlg::OnClearEnergy() {
    KillTimer(1);
    PortErrorGate gate(*this);
    // The four totals are gone for good once cleared: one stray click must not do it.
    if (AfxConfirm(this, Tr(texts::kConfirmClearEnergy))) {
        TransactionOptions options;
        options.flush = FlushAt::BeforeRequest;
        options.waitBy = WaitBy::Sleep;
        options.collect = false;
        options.search = false;
        const std::vector<SequenceStep>& steps = EnergyClearSequence();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            Request request;
            const std::int16_t length =
                BuildWriteSingle(request.Frame(), m_bySlaveAddr, steps[i].reg, steps[i].value);
            // Not collected, but the meter still echoes each write before the next one.
            options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, kWriteReplyLength, m_nBaudRate);
            Written(*this, request.With(length, options),
                    {journal_kind::kClearEnergy,
                     {},
                     static_cast<int>(i) + 1,
                     static_cast<int>(steps.size())});
            gate.Check();
        }
    }
    EndCommand(*this, Ending::Restart, gate);
}

void CMeterMonitorDlg::OnRefreshUrg() {
    KillTimer(1);
    PortErrorGate gate(*this);
    TransactionOptions options;
    options.flush = FlushAt::AfterSend;
    options.function = kFnReadHolding;
    options.address = m_bySlaveAddr;
    options.replyLength = ReadReplyLength(1);
    Request request;
    const std::int16_t length =
        BuildReadRequest(request.Frame(), m_bySlaveAddr, reg::kMultiplier, 1);
    options.waitMs = ExchangeWaitMs(kMultiplierWaitMs, length, options.replyLength, m_nBaudRate);
    const ExchangeReport report = Exchange(request.With(length, options));
    gate.Check();
    if (!report.result.Found()) {
        AfxMessageBox(this, Tr(texts::kReadFailed));
        EndCommand(*this, Ending::FlushAndRestart, gate);
        return;
    }
    // Only the low byte of the selector counts, read where a reply at the start of the
    // buffer has it.
    m_nPowerScale = report.head[4] != 0 ? 4 : 1;
    // Polling runs while the message is open; its period starts again once it is closed.
    EndCommand(*this, Ending::FlushAndRestart, gate);
    AfxMessageBox(this, Tr(texts::kUpdated));
    EndCommand(*this, Ending::FlushAndRestart, gate);
}

void CMeterMonitorDlg::OnFactoryInit() {
    KillTimer(1);
    PortErrorGate gate(*this);
    // It rewrites the meter's line, address and wiring and clears its energy for good.
    if (!AfxConfirm(this, Tr(texts::kConfirmFactoryInit))) {
        EndCommand(*this, Ending::Restart, gate);
        return;
    }
    std::int16_t lastCount = 0;
    const std::vector<SequenceStep>& steps = FactoryInitSequence();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SequenceStep& step = steps[i];
        TransactionOptions options;
        options.flush = FlushAt::BeforeRequest;
        options.collect = step.collect;
        options.search = false;
        Request request;
        const std::int16_t length =
            BuildWriteSingle(request.Frame(), m_bySlaveAddr, step.reg, step.value);
        options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, kWriteReplyLength, m_nBaudRate);
        const ExchangeReport report = Written(*this, request.With(length, options),
                                              {journal_kind::kFactoryInit,
                                               {},
                                               static_cast<int>(i) + 1,
                                               static_cast<int>(steps.size())});
        if (step.collect) {
            lastCount = report.result.count;
        }
        gate.Check();
    }
    // Replies are not examined: any byte after the final address write counts as an answer.
    if (lastCount > 0) {
        AfxMessageBox(this, Tr(texts::kFactoryInitOk));
        m_bySlaveAddr = 1;
        ShowSlaveAddress(*this);
        // The record now names port 1 while the open port keeps its device until the
        // settings command reopens it.
        TakePort(PortChoice{});
        ShowPortSummary();
    } else {
        AfxMessageBox(this, Tr(texts::kFactoryInitFailed));
    }
    // The meter now talks 9600 baud without parity, so the host follows on the open port.
    gate.Check(ApplyLineSettings(kFactoryBaud, kFactoryParity));
    EndCommand(*this, Ending::Restart, gate);
}

void CMeterMonitorDlg::OnReadSysParams() {}
