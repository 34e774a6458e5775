// The configuration and maintenance commands of the main window. Each one stops polling
// (timer 1) while it talks to the meter and starts it again on every way out; the address
// scan (timer 2) is never touched.

#include "app/CCommSettingsDlg.h"
#include "config/CMeterSettingsDlg.h"
#include "config/CSlaveAddressDlg.h"
#include "link/CFormat.h"
#include "link/Exchange.h"
#include "link/SettingsText.h"
#include "meter/MeterCommands.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"

namespace {

constexpr const char* kFactoryLineSettings = "9600,N,8,2";

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

// A lost or closed port makes every later step of a command fail the same way: the user
// hears about it once per command, the repeats are dropped.
class PortErrorGate {
public:
    explicit PortErrorGate(CMeterMonitorDlg& window) : m_window(window) {}

    void Check() {
        if (m_shown) {
            (void)m_window.m_comm.TakeError();
        } else {
            m_shown = m_window.ReportPortError();
        }
    }

private:
    CMeterMonitorDlg& m_window;
    bool m_shown = false;
};

// The usual exchange for the request already in m_txFrame: flush, send, wait, collect,
// search. Returns the position of the reply or -1.
std::int16_t Exchange(CMeterMonitorDlg& w, std::int16_t length, std::uint8_t function,
                      std::int16_t replyLength, PortErrorGate& gate) {
    w.FlushInput();
    w.SendFrame(w.m_txFrame, length);
    w.BusyWait(kReplyWaitMs);
    const std::int16_t count = w.CollectReply();
    const std::int16_t at = w.FindResponse(count, function, w.m_bySlaveAddr, replyLength);
    gate.Check();
    return at;
}

// Write one register and wait for the meter's echo.
bool WriteSingleConfirmed(CMeterMonitorDlg& w, std::uint16_t reg, std::uint16_t value,
                          PortErrorGate& gate) {
    const std::int16_t length = BuildWriteSingle(w.m_txFrame, w.m_bySlaveAddr, reg, value);
    return Exchange(w, length, kFnWriteSingle, kWriteReplyLength, gate) >= 0;
}

// Write a ratio into a register pair (the second register gets 0) and wait for the
// meter's acknowledgement.
bool WriteRatioConfirmed(CMeterMonitorDlg& w, std::uint16_t reg, unsigned ratio,
                         PortErrorGate& gate) {
    const std::int16_t length =
        BuildWriteTwo(w.m_txFrame, w.m_bySlaveAddr, reg, static_cast<std::uint16_t>(ratio), 0);
    return Exchange(w, length, kFnWriteMultiple, kWriteReplyLength, gate) >= 0;
}

void ResumePolling(CMeterMonitorDlg& w, bool flush, PortErrorGate& gate) {
    if (flush) {
        w.FlushInput();
        gate.Check();
    }
    w.SetTimer(1, w.m_nPollInterval);
}

void ShowSlaveAddress(CMeterMonitorDlg& w) {
    w.SetDlgItemText(IDC_SLAVE_ADDR, QString::fromStdString(CFormat("%d", w.m_bySlaveAddr)));
}

// Close and open again with the window's port and line settings. False when the control
// refused a step; its error is then pending in m_comm.
bool ReopenPort(CMeterMonitorDlg& w) {
    w.m_comm.SetPortOpen(false);
    // Closing a port that has gone away complains; the opening below is what counts.
    (void)w.m_comm.TakeError();
    w.m_comm.SetCommPort(w.m_nCommPort);
    w.m_comm.SetCommPortPath(w.m_strCommPath.toStdString());
    return w.m_comm.SetSettings(SettingsText(w.m_nBaudRate, w.m_nParity)) &&
           w.m_comm.SetPortOpen(true);
}

}  // namespace

void CMeterMonitorDlg::OnCommSettings() {
    KillTimer(1);
    PortErrorGate gate(*this);
    CCommSettingsDlg dlg(this);
    dlg.m_nParity = m_nParity;
    dlg.m_nBaudRate = m_nBaudRate;
    dlg.m_nCommPort = m_nCommPort;
    dlg.m_strCommPath = m_strCommPath;
    if (dlg.DoModal() == IDOK) {
        // Both writes go out at the host's old settings; the host follows only afterwards.
        if (dlg.m_nBaudRate != m_nBaudRate) {
            const std::optional<std::uint16_t> code = MeterBaudCode(dlg.m_nBaudRate);
            const bool confirmed = code && WriteSingleConfirmed(*this, reg::kBaud, *code, gate);
            if (confirmed) {
                m_nBaudRate = dlg.m_nBaudRate;
            }
            AfxMessageBox(this, Text(confirmed ? texts::kBaudOk : texts::kBaudFailed));
        }
        if (dlg.m_nParity != m_nParity) {
            const std::optional<std::uint16_t> code = MeterParityCode(dlg.m_nParity);
            const bool confirmed = code && WriteSingleConfirmed(*this, reg::kParity, *code, gate);
            if (confirmed) {
                m_nParity = dlg.m_nParity;
            }
            AfxMessageBox(this, Text(confirmed ? texts::kParityOk : texts::kParityFailed));
        }
        // The chosen port and parity are taken whatever the meter said; the new baud rate
        // only when the meter confirmed it.
        m_nCommPort = dlg.m_nCommPort;
        m_strCommPath = dlg.m_strCommPath;
        m_nParity = dlg.m_nParity;
        gate.Check();
        if (!ReopenPort(*this)) {
            // The summary keeps its text and polling stays off until the user retries.
            ReportPortError();
            return;
        }
        ShowPortSummary();
    }
    ResumePolling(*this, true, gate);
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
        if (!WriteRatioConfirmed(*this, reg::kPt, dlg.m_nPT, gate)) {
            AfxMessageBox(this, Text(texts::kPtFailed));
            ResumePolling(*this, true, gate);
            return;
        }
        m_nPT = dlg.m_nPT;
        if (!WriteRatioConfirmed(*this, reg::kCt, dlg.m_nCT, gate)) {
            AfxMessageBox(this, Text(texts::kCtFailed));
            ResumePolling(*this, true, gate);
            return;
        }
        m_nCT = dlg.m_nCT;
        if (!WriteSingleConfirmed(*this, reg::kWiring, dlg.m_byWiring, gate)) {
            AfxMessageBox(this, Text(texts::kWiringFailed));
            ResumePolling(*this, true, gate);
            return;
        }
        m_byWiring = dlg.m_byWiring;
        AfxMessageBox(this, Text(texts::kMeterParamsOk));
    }
    ResumePolling(*this, true, gate);
}

void CMeterMonitorDlg::OnChangeSlaveAddr() {
    KillTimer(1);
    PortErrorGate gate(*this);
    CSlaveAddressDlg dlg(this);
    dlg.m_byNewAddr = m_bySlaveAddr;
    if (dlg.DoModal() == IDOK) {
        // Sent to the old address and confirmed from it: the meter moves only after replying.
        if (WriteSingleConfirmed(*this, reg::kAddress, dlg.m_byNewAddr, gate)) {
            m_bySlaveAddr = dlg.m_byNewAddr;
            ShowSlaveAddress(*this);
        } else {
            AfxMessageBox(this, Text(texts::kAddressFailed));
        }
    }
    ResumePolling(*this, false, gate);
}

void CMeterMonitorDlg::OnToggleAccuracy() {
    KillTimer(1);
    PortErrorGate gate(*this);
    // The member keeps the toggled flag whatever the meter answers.
    m_byAccuracy = m_byAccuracy == 0 ? 1 : 0;
    if (WriteSingleConfirmed(*this, reg::kAccuracy, m_byAccuracy, gate)) {
        // The echo is read where a reply at the start of the buffer has its value byte.
        if (m_rxBuf[5] == 0) {
            SetDlgItemText(IDC_ACCURACY, Text(texts::kAccuracy05));
        } else if (m_rxBuf[5] == 1) {
            SetDlgItemText(IDC_ACCURACY, Text(texts::kAccuracy02));
        }
    }
    ResumePolling(*this, false, gate);
}

void CMeterMonitorDlg::OnClearEnergy() {
    KillTimer(1);
    PortErrorGate gate(*this);
    // The four totals are gone for good once cleared: one stray click must not do it.
    if (AfxConfirm(this, Text(texts::kConfirmClearEnergy))) {
        for (const SequenceStep& step : EnergyClearSequence()) {
            const std::int16_t length =
                BuildWriteSingle(m_txFrame, m_bySlaveAddr, step.reg, step.value);
            FlushInput();
            SendFrame(m_txFrame, length);
            Sleep(kReplyWaitMs);
            gate.Check();
        }
    }
    ResumePolling(*this, false, gate);
}

void CMeterMonitorDlg::OnRefreshUrg() {
    KillTimer(1);
    PortErrorGate gate(*this);
    const std::int16_t length = BuildReadRequest(m_txFrame, m_bySlaveAddr, reg::kMultiplier, 1);
    SendFrame(m_txFrame, length);
    FlushInput();
    BusyWait(kMultiplierWaitMs);
    const std::int16_t count = CollectReply();
    const std::int16_t at = FindResponse(count, kFnReadHolding, m_bySlaveAddr, ReadReplyLength(1));
    gate.Check();
    if (at < 0) {
        AfxMessageBox(this, Text(texts::kReadFailed));
        ResumePolling(*this, true, gate);
        return;
    }
    // Only the low byte of the selector counts, read where a reply at the start of the
    // buffer has it.
    m_nPowerScale = m_rxBuf[4] != 0 ? 4 : 1;
    // Polling runs while the message is open; its period starts again once it is closed.
    ResumePolling(*this, true, gate);
    AfxMessageBox(this, Text(texts::kUpdated));
    ResumePolling(*this, true, gate);
}

void CMeterMonitorDlg::OnFactoryInit() {
    KillTimer(1);
    PortErrorGate gate(*this);
    std::int16_t lastCount = 0;
    for (const SequenceStep& step : FactoryInitSequence()) {
        const std::int16_t length =
            BuildWriteSingle(m_txFrame, m_bySlaveAddr, step.reg, step.value);
        FlushInput();
        SendFrame(m_txFrame, length);
        BusyWait(kReplyWaitMs);
        if (step.collect) {
            lastCount = CollectReply();
        }
        gate.Check();
    }
    // Replies are not examined: any byte after the final address write counts as an answer.
    if (lastCount > 0) {
        AfxMessageBox(this, Text(texts::kFactoryInitOk));
        m_bySlaveAddr = 1;
        ShowSlaveAddress(*this);
        // The record now names port 1 while the open port keeps its device until the
        // settings command reopens it.
        m_nCommPort = 1;
        m_strCommPath.clear();
        m_nBaudRate = 9600;
        m_nParity = 0;
        ShowPortSummary();
    } else {
        AfxMessageBox(this, Text(texts::kFactoryInitFailed));
    }
    // The meter now talks 9600 baud without parity, so the host follows on the open port.
    m_comm.SetSettings(kFactoryLineSettings);
    gate.Check();
    ResumePolling(*this, false, gate);
}

void CMeterMonitorDlg::OnReadSysParams() {}
