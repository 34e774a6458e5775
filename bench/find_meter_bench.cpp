// SPDX-License-Identifier: GPL-3.0-or-later
// The window's 寻找仪表 against metersim, as the program runs it (its line on a thread of its
// own, the real port and clock): the time to find a meter at 19200 N address 1, 9600 E
// address 200 and 4800 E address 17 with nothing known and a 40 ms wait, each against the
// floor of the probes tried (each its request on the wire and the wait, the last its request
// and reply); the same meters with their line settings known; and a meter at address 7
// behind a Modbus TCP gateway that answers exception 11 after 1 s. Prints; asserts nothing.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSpinBox>
#include <cstdio>
#include <string>
#include <vector>

#include "config/FindMeterDlg.h"
#include "core/LineSweep.h"
#include "link/CharacterTime.h"
#include "link/Clock.h"
#include "link/LineBackend.h"
#include "monitor/CMeterMonitorDlg.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/ModalHelpers.h"
#include "ui/Language.h"

namespace {

constexpr int kRequestChars = 8;
constexpr int kReplyChars = 7;

double WireMs(int characters, int baud) {
    return static_cast<double>(characters) * static_cast<double>(kBitsPerCharacter) * 1000.0 / baud;
}

const char* ParityWord(int parity) {
    return parity == 0 ? "none" : parity == 1 ? "odd" : "even";
}

// The floor of the plan up to the meter's place: every probe before it unanswered, then its
// own request and reply.
double FloorMs(const FindChoices& choices, const LineSetting& meter, int address) {
    const SweepPlan plan = FindPlan(choices, false, {9600, 0});
    double ms = 0.0;
    for (std::size_t i = 0; i < plan.ProbeCount(); ++i) {
        const SweepPlan::Probe probe = plan.At(i);
        const LineSetting& line = plan.Lines()[probe.line];
        if (line == meter && probe.address == address) {
            return ms + WireMs(kRequestChars + kReplyChars, line.baud);
        }
        ms += WireMs(kRequestChars, line.baud) + ProbeWaitMs(line.baud, choices.waitMs);
    }
    return ms;
}

// Runs 寻找仪表 on `port` with `choices`; the milliseconds it took and the address found.
std::pair<double, int> Find(const std::string& port, const LineSetting& host,
                            const FindChoices& choices) {
    LineBackend backend(200);
    SteadyClock clock;
    CMeterMonitorDlg window{backend, clock, LineWorker::Mode::Threaded};
    window.m_strCommPath = QString::fromStdString(port);
    window.m_nCommPort = 0;
    window.m_nBaudRate = host.baud;
    window.m_nParity = host.parity;
    window.OnInitDialog();
    int found = -1;
    ModalScript script;
    script.Then([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<FindMeterDlg*>(modal)) {
            if (auto* baud = dialog->findChild<QComboBox*>(QStringLiteral("findBaud"));
                baud->isEnabled()) {
                baud->setCurrentIndex(baud->findData(choices.baud));
                auto* parity = dialog->findChild<QComboBox*>(QStringLiteral("findParity"));
                parity->setCurrentIndex(parity->findData(choices.parity));
            }
            dialog->findChild<QSpinBox*>(QStringLiteral("findFrom"))->setValue(choices.from);
            dialog->findChild<QSpinBox*>(QStringLiteral("findTo"))->setValue(choices.to);
            dialog->findChild<QSpinBox*>(QStringLiteral("findWait"))
                ->setValue(static_cast<int>(choices.waitMs));
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        }
    });
    script.Then([](QWidget*) {});  // the progress
    script.Then([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::No) != nullptr ? box->button(QMessageBox::No)->click()
                                                    : box->accept();
        }
    });
    script.Start();
    QElapsedTimer took;
    took.start();
    window.OnFindMeter();
    const double ms = static_cast<double>(took.nsecsElapsed()) / 1e6;
    found = window.m_bySlaveAddr;
    window.DestroyWindow();
    return {ms, found};
}

void SerialCase(const LineSetting& meter, int address, bool known) {
    Metersim sim({"--address", std::to_string(address), "--baud", std::to_string(meter.baud),
                  "--parity", ParityWord(meter.parity)});
    const std::string device = sim.FirstLine();
    if (device.empty()) {
        std::printf("metersim did not start\n");
        return;
    }
    FindChoices choices;
    choices.waitMs = 40;
    if (known) {
        choices.baud = meter.baud;
        choices.parity = meter.parity;
    }
    const auto [ms, found] = Find(device, {9600, 0}, choices);
    const double floor = FloorMs(choices, meter, address);
    std::printf("%-13s %5d %-4s address %3d   floor %7.2f s   window %7.2f s   ratio %.3f%s\n",
                known ? "line known" : "nothing known", meter.baud, ParityWord(meter.parity),
                address, floor / 1000.0, ms / 1000.0, ms / floor,
                found == address ? "" : "   NOT FOUND");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UseLanguage(Language::English);
    std::printf("寻找仪表 with a 40 ms wait against metersim\n");
    for (const bool known : {false, true}) {
        SerialCase({19200, 0}, 1, known);
        SerialCase({9600, 2}, 200, known);
        SerialCase({4800, 2}, 17, known);
    }
    Metersim gateway({"--tcp", "0", "--mbap", "--address", "7"});
    const std::string url = gateway.FirstLine();
    FindChoices choices;
    choices.to = 20;
    choices.waitMs = 1500;
    const auto [ms, found] = Find(url, {9600, 0}, choices);
    std::printf("gateway (exception 11 after 1 s)  address 7 of 1..20   window %.2f s%s\n",
                ms / 1000.0, found == 7 ? "" : "   NOT FOUND");
    return 0;
}
