// SPDX-License-Identifier: GPL-3.0-or-later
// 寻找仪表: the search for a meter whose address, baud rate and parity are unknown, on the
// window's line. Both timers stop while it runs; what it finds is taken on this computer's
// side alone, as 仅更改本机串口 takes a line, and nothing is written to the meter. Through a
// gateway only the addresses are searched: its serial side is the gateway's setting.

#include <QProgressDialog>
#include <optional>
#include <vector>

#include "config/FindMeterDlg.h"
#include "core/FindChoices.h"
#include "core/LineSweep.h"
#include "link/CFormat.h"
#include "link/NetworkPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MeterTexts.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"

namespace {

struct Found {
    LineSetting line;
    int address = 0;
};

std::string StepText(bool network, const LineSetting& line, int address, std::uint64_t msLeft) {
    const std::string left = DurationText(msLeft, TrText);
    if (network) {
        return CFormat(TrText(texts::kFindMeterStepGateway).c_str(), address, left.c_str());
    }
    return CFormat(TrText(texts::kFindMeterStep).c_str(), line.baud,
                   TrText(ParityWord(line.parity)).c_str(), address, left.c_str());
}

}  // namespace

void CMeterMonitorDlg::OnFindMeter() {
    const bool wasPolling = IsTimerActive(1);
    const bool wasScanning = IsTimerActive(2);
    const int scanInterval = TimerInterval(2);
    KillTimer(1);
    KillTimer(2);
    const auto restartTimers = [&] {
        if (wasPolling) {
            SetTimer(1, m_nPollInterval);
        }
        if (wasScanning) {
            SetTimer(2, scanInterval);
        }
    };
    const PortChoice before = CurrentPort();
    const bool network = IsNetworkPortName(before.path);
    const LineSetting inForce{m_nBaudRate, m_nParity};

    SettingsStore& store = Views().Settings();
    StoredFindChoices stored = store.FindChoices();
    FindMeterDlg ask(ChoicesOf(stored, network), network, inForce, this);
    if (ask.exec() != QDialog::Accepted) {
        restartTimers();
        return;
    }
    const FindChoices choices = ask.Choices();
    Remember(stored, choices, network);
    store.SetFindChoices(stored);
    const SweepPlan plan = FindPlan(choices, network, inForce);
    const std::uint32_t begunWaitMs = BegunReplyWaitMs(choices.waitMs, network);

    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("findMeterProgress"));
    progress.setWindowTitle(Tr(texts::kFindMeterTitle));
    progress.setCancelButtonText(Tr(texts::kFindMeterCancel));
    progress.setRange(0, static_cast<int>(plan.ProbeCount()));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // At once, not after the dialog's own estimate: a short search is over before that.
    progress.show();

    std::optional<Found> found;
    bool failed = false;
    NoPathWatch noPath(plan.AddressesPerLine());
    std::optional<std::size_t> lineInForce;
    if (network) {
        // The gateway's line is the one in force: nothing to set on this side.
        lineInForce = 0;
    }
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
        progress.setLabelText(
            QString::fromStdString(StepText(network, line, probe.address, plan.MsFrom(i))));
        progress.setValue(static_cast<int>(i));
        const ExchangeReport report =
            SweepProbe(static_cast<std::uint8_t>(probe.address),
                       ProbeWaitMs(line.baud, choices.waitMs), ProbeWaitMs(line.baud, begunWaitMs));
        if (ReportPortError(TakeLineError())) {
            failed = true;
            break;
        }
        const ProbeAnswer answer =
            JudgeProbe(report.result.Found(), report.result.verdict, network);
        if (answer == ProbeAnswer::Meter) {
            found = Found{line, probe.address};
            break;
        }
        noPath.Note(answer);
        if (network && noPath.GiveUp()) {
            break;
        }
    }
    const bool cancelled = progress.wasCanceled();
    progress.close();

    if (!found) {
        // Back to the line as it was, whatever the search tried last; a gateway's line was
        // never moved, unless its connection failed.
        if (!network || failed) {
            TakePort(before);
            if (!ReopenTakenPort()) {
                return;
            }
        }
        if (!cancelled && !failed) {
            const std::string told =
                !network ? CFormat(TrText(texts::kFindMeterNone).c_str(),
                                   static_cast<int>(plan.Lines().size()), choices.from, choices.to)
                : noPath.GiveUp()
                    ? CFormat(TrText(texts::kFindMeterNoPath).c_str(), noPath.Probes())
                    : CFormat(TrText(texts::kFindMeterNoneGateway).c_str(), choices.from,
                              choices.to);
            AfxMessageBox(this, QString::fromStdString(told));
        }
        restartTimers();
        return;
    }
    m_bySlaveAddr = static_cast<std::uint8_t>(found->address);
    UpdateData(false);
    std::string question;
    if (network) {
        question = CFormat(TrText(texts::kFindMeterFoundGateway).c_str(), found->address);
    } else {
        const bool moved = found->line != inForce;
        PortChoice next = before;
        next.baud = found->line.baud;
        next.parity = found->line.parity;
        TakePort(next);
        if (!ReopenTakenPort()) {
            return;
        }
        question = CFormat(
            TrText(moved ? texts::kFindMeterFound : texts::kFindMeterFoundHere).c_str(),
            found->address, found->line.baud, TrText(ParityWord(found->line.parity)).c_str());
    }
    if (AfxConfirmYes(this, QString::fromStdString(question))) {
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
