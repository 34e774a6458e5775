// SPDX-License-Identifier: GPL-3.0-or-later
// 寻找仪表: the search for a meter whose address, baud rate and parity are unknown, on the
// window's line. Both timers stop while it runs; what it finds is taken on this computer's
// side alone, as 仅更改本机串口 takes a line, and nothing is written to the meter.

#include <QProgressDialog>
#include <optional>
#include <vector>

#include "core/ExchangeWait.h"
#include "core/LineSweep.h"
#include "link/CFormat.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MeterTexts.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"

namespace {

// As meterctl scan waits for each probe's reply.
constexpr std::uint32_t kProbeTimeoutMs = 100;
constexpr int kFirstAddress = 1;
constexpr int kLastAddress = 247;

struct Found {
    LineSetting line;
    int address = 0;
};

}  // namespace

void CMeterMonitorDlg::OnFindMeter() {
    const bool wasPolling = IsTimerActive(1);
    const bool wasScanning = IsTimerActive(2);
    const int scanInterval = TimerInterval(2);
    KillTimer(1);
    KillTimer(2);
    const PortChoice before = CurrentPort();
    const std::span<const LineSetting> lines = LineSettingsCommonestFirst();
    const SweepPlan plan(std::vector<LineSetting>(lines.begin(), lines.end()), kFirstAddress,
                         kLastAddress, kProbeTimeoutMs);

    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("findMeterProgress"));
    progress.setWindowTitle(Tr(texts::kFindMeterTitle));
    progress.setCancelButtonText(Tr(texts::kFindMeterCancel));
    progress.setRange(0, static_cast<int>(plan.ProbeCount()));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    std::optional<Found> found;
    bool failed = false;
    std::optional<std::size_t> lineInForce;
    for (std::size_t i = 0; i < plan.ProbeCount() && !progress.wasCanceled(); ++i) {
        const SweepPlan::Probe probe = plan.At(i);
        const LineSetting& line = plan.Lines()[probe.line];
        if (lineInForce != probe.line) {
            if (ReportPortError(ApplyLineSettings(line.baud, line.parity))) {
                failed = true;
                break;
            }
            lineInForce = probe.line;
        }
        const auto secondsLeft = static_cast<int>((plan.MsFrom(i) + 999) / 1000);
        progress.setLabelText(QString::fromStdString(
            CFormat(TrText(texts::kFindMeterStep).c_str(), line.baud,
                    TrText(ParityWord(line.parity)).c_str(), probe.address, secondsLeft)));
        progress.setValue(static_cast<int>(i));
        const ExchangeReport report = SweepProbe(static_cast<std::uint8_t>(probe.address),
                                                 ProbeWaitMs(line.baud, kProbeTimeoutMs));
        if (ReportPortError(TakeLineError())) {
            failed = true;
            break;
        }
        if (report.result.Found()) {
            found = Found{line, probe.address};
            break;
        }
    }
    const bool cancelled = progress.wasCanceled();
    progress.close();

    if (!found) {
        // Back to the line as it was, whatever the search tried last.
        TakePort(before);
        if (ReopenTakenPort()) {
            if (!cancelled && !failed) {
                AfxMessageBox(
                    this, QString::fromStdString(CFormat(TrText(texts::kFindMeterNone).c_str(),
                                                         static_cast<int>(plan.Lines().size()))));
            }
            if (wasPolling) {
                SetTimer(1, m_nPollInterval);
            }
            if (wasScanning) {
                SetTimer(2, scanInterval);
            }
        }
        return;
    }
    m_bySlaveAddr = static_cast<std::uint8_t>(found->address);
    UpdateData(false);
    PortChoice next = before;
    next.baud = found->line.baud;
    next.parity = found->line.parity;
    TakePort(next);
    if (!ReopenTakenPort()) {
        return;
    }
    const std::string question =
        CFormat(TrText(texts::kFindMeterFound).c_str(), found->address, found->line.baud,
                TrText(ParityWord(found->line.parity)).c_str());
    if (AfxConfirm(this, QString::fromStdString(question))) {
        // As a press of 运行 that starts polling.
        if (m_bRunning == 0) {
            OnRunStop();
        } else {
            SetTimer(1, m_nPollInterval);
        }
    } else if (wasPolling) {
        SetTimer(1, m_nPollInterval);
    }
}
