// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's serial port: the choice in force, opening it again, the line settings,
// the retrying of a port lost in use, and its failures told in a box.
#include <string>
#include <utility>

#include "link/CFormat.h"
#include "link/SettingsText.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MeterTexts.h"
#include "monitor/MonitorViews.h"
#include "ui/Language.h"
#include "words/PortWords.h"

namespace {

QString Decimal(long long value) {
    return QString::fromStdString(CFormat("%lld", value));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

std::optional<PortChoice> CMeterMonitorDlg::RetryChoice() const {
    // The device and line settings actually in use, which the record may no longer name
    // (after a factory initialisation).
    return m_bPortLost ? std::optional<PortChoice>(m_portInForce) : std::nullopt;
}

void CMeterMonitorDlg::ApplyReopened(bool reopened) {
    if (!reopened) {
        return;
    }
    m_bPortLost = false;
    m_bPortInUse = true;
    ShowPortSummary();
    // The box that told of the loss has nothing left to say.
    if (m_lostBox) {
        m_lostBox->accept();
    }
    if (std::exchange(m_bNeverOpened, false)) {
        // The port the start-up could not open is open at last: the one to offer next time.
        emit PortOpened(m_portInForce);
    }
}

std::optional<PortError> CMeterMonitorDlg::FlushInput() {
    return OnLine<PortOutcome>([this] { return m_line.Flush(); }).portError;
}

std::optional<PortError> CMeterMonitorDlg::ApplyLineSettings(int baud, int parity) {
    const std::string settings = SettingsText(baud, parity);
    const PortOutcome applied =
        OnLine<PortOutcome>([this, settings] { return m_line.ApplySettings(settings); });
    if (applied.ok) {
        m_portInForce.baud = baud;
        m_portInForce.parity = parity;
    }
    return applied.portError;
}

std::optional<PortError> CMeterMonitorDlg::TakeLineError() {
    return OnLine<std::optional<PortError>>([this] { return m_line.TakeError(); });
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

bool CMeterMonitorDlg::ReopenPort(std::optional<PortError>& error) {
    const PortChoice port = CurrentPort();
    const PortOutcome opened =
        OnLine<PortOutcome>([this, port] { return m_line.Open(port, OpeningSteps::Reopen); });
    m_bPortInUse = opened.ok;
    if (opened.ok) {
        m_portInForce = port;
    }
    error = opened.portError;
    // The user's own choice replaces any retrying of the old port.
    m_bPortLost = false;
    m_bNeverOpened = false;
    m_views->Refresh();
    return m_bPortInUse;
}

bool CMeterMonitorDlg::ReopenTakenPort() {
    std::optional<PortError> error;
    if (!ReopenPort(error)) {
        ReportPortError(error);
        return false;
    }
    ShowPortSummary();
    emit PortOpened(CurrentPort());
    return true;
}

void CMeterMonitorDlg::ShowPortSummary(bool compact) {
    // A path typed with a line break keeps to its line, the break escaped.
    const std::string port = OneLinePath(PortLabel().toStdString());
    SetDlgItemText(IDC_PORT_SUMMARY,
                   Text(PortSummaryText(port, m_nBaudRate, m_nParity, compact, TrText)));
    // A long device path shows elided in the box.
    GetDlgItem(IDC_PORT_SUMMARY)->setToolTip(Text(port));
}

bool CMeterMonitorDlg::ReportPortError(std::optional<PortError> error, bool release) {
    if (!error) {
        return false;
    }
    // The descriptor goes at once, before the message, so the device can come back while the
    // box is open. A port that failed in use is tried again on every tick (so is the one the
    // start-up could not open); one a command could not open waits for the user's next choice.
    if (release) {
        OnLine<int>([this] {
            m_line.Release();
            return 0;
        });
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
    if (m_bPortLost) {
        // Tried again on every tick: the box goes by itself once the port is back.
        AfxMessageBox(this, Text(PortErrorText(*error, TrText)), m_lostBox);
    } else {
        AfxMessageBox(this, Text(PortErrorText(*error, TrText)));
    }
    return true;
}

QString CMeterMonitorDlg::PortLabel() const {
    return m_strCommPath.isEmpty() ? Decimal(m_nCommPort) : m_strCommPath;
}
