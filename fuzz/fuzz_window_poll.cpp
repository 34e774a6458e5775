// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's polling and address scan on the fake line with the virtual clock, every
// reply made by the input: no tick opens a box, the counters stay sound, and the window ends
// cleanly.
// Input: baud index, parity, the address box text (chunk), the number of ticks, a 16-bit
// mask choosing timer 1 or 2 per tick, a scan flag; then, for each frame the window sends,
// an arrival count (low two bits) and that many arrivals: a delay (16 bits, ms after the
// send) and a chunk.

#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "app/MainWindowWiring.h"
#include "fuzz/FuzzSeeds.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/resource.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/WorkedFrames.h"

namespace {

constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200};

std::vector<FuzzBytes> Seeds() {
    MeterModel meter;
    meter.Advance(300.0);
    auto answer = [&meter](const char* name) {
        const FuzzBytes request = WorkedBytes(name);
        return *meter.Handle(request.data(), request.size());
    };
    const FuzzBytes system = answer("poll system block");
    const FuzzBytes measure = answer("poll measurement block");
    const FuzzBytes probe = answer("probe address 1");

    FuzzWriter polling;
    polling.Byte(3).Byte(0).Chunk({'1'}).Byte(3).Word(0).Byte(0);
    for (int tick = 0; tick < 3; ++tick) {
        polling.Byte(1).Word(20).Chunk(system).Byte(1).Word(110).Chunk(measure);
    }
    FuzzWriter late;  // the system reply late, split across the next exchange
    late.Byte(3).Byte(0).Chunk({'1'}).Byte(2).Word(0).Byte(0);
    late.Byte(2).Word(20).Chunk(FuzzBytes(system.begin(), system.begin() + 10));
    late.Word(350).Chunk(FuzzBytes(system.begin() + 10, system.end()));
    late.Byte(1).Word(110).Chunk(measure).Byte(1).Word(20).Chunk(system);
    late.Byte(1).Word(110).Chunk(measure);
    FuzzWriter scan;
    scan.Byte(3).Byte(0).Chunk({'x'}).Byte(3).Word(0xFFFF).Byte(1);
    scan.Byte(0).Byte(1).Word(15).Chunk({0x00, 0xFF}).Byte(1).Word(15).Chunk(probe);
    return {polling.Bytes(), late.Bytes(), scan.Bytes()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char name[] = "metermonitor";
    static char* qtArgv[] = {name, nullptr};
    new QApplication(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const int baud = kBauds[in.Byte() % std::size(kBauds)];
    const int parity = in.Byte() % 3;
    const FuzzBytes addressText = in.Chunk();
    const int ticks = in.Byte() % 16;
    const std::uint16_t timers = in.Word();
    const bool scan = (in.Byte() & 1) != 0;

    // One window for the whole run (building one costs far more than a tick), brought back
    // to its start-up state for every input: counters, buffers, port and line settings.
    static VirtualClock clock;
    static FakeSerialBackend line(clock);
    static CMeterMonitorDlg& w = []() -> CMeterMonitorDlg& {
        auto* window = new CMeterMonitorDlg(line, clock);
        WireMainWindow(*window);
        return *window;
    }();
    clock.Set(0);
    line.SetResponder([&in](const std::vector<std::uint8_t>&, const LineSettings&) {
        std::vector<FakeSerialBackend::Arrival> arrivals(in.Byte() & 3);
        for (FakeSerialBackend::Arrival& arrival : arrivals) {
            arrival.delayMs = in.Word();
            arrival.bytes = in.Chunk();
        }
        return arrivals;
    });
    w.KillTimer(1);
    w.KillTimer(2);
    std::fill(std::begin(w.m_rxBuf), std::end(w.m_rxBuf), std::uint8_t{0});
    std::fill(std::begin(w.m_sysParams), std::end(w.m_sysParams), std::uint8_t{0});
    w.m_nLastCollect = 0;
    w.m_bySlaveAddr = 0;
    w.m_nPowerScale = 4;
    w.m_nBaudRate = baud;
    w.m_nParity = parity;
    w.m_comm.SetPortOpen(false);
    w.OnInitDialog();
    if (scan) {
        w.OnScanAddress();
    }
    // Ticks run no event loop; one that runs means a tick opened a modal box.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        std::fprintf(stderr, "a tick opened a modal window\n");
        std::abort();
    });
    guard.start(0);
    for (int tick = 0; tick < ticks; ++tick) {
        w.OnTimer((timers >> tick & 1) != 0 ? 2 : 1);
        clock.Advance(static_cast<std::uint32_t>(w.m_nPollInterval));
    }
    guard.stop();

    FUZZ_CHECK(w.m_nTickCount == ticks);
    FUZZ_CHECK(w.GetDlgItemText(IDC_TICKS) == QString::number(ticks));
    FUZZ_CHECK(w.m_nReplyCount >= -1 && w.m_nReplyCount < ticks);
    bool number = false;
    FUZZ_CHECK(w.GetDlgItemText(IDC_FAILED).toLongLong(&number) >= 0 && number);
    FUZZ_CHECK(w.m_nScanAddr >= 0 && w.m_nScanAddr <= 254);
    return 0;
}
