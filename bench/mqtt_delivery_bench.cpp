// SPDX-License-Identifier: GPL-3.0-or-later
// watch --mqtt against a real mosquitto on loopback: from the end of a poll (its reading in
// hand) to the broker's acknowledgement of every message of its record (the state and the 34
// values, QoS 1), over 1000 polls 20 ms apart. Prints the median, the 90th percentile and the
// longest; exits with 1 when the median is over 5 ms or a record does not come through.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "cli/session/MeterReading.h"
#include "cli/sinks/MqttMessages.h"
#include "cli/sinks/MqttPublisher.h"
#include "format/Time.h"
#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MosquittoBroker.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kPolls = 1000;
constexpr double kMedianLimitMs = 5.0;

cli::ExchangeOutcome Reply(MeterModel& meter, std::uint16_t first, std::uint16_t count) {
    const Bytes request = ReadRequest(1, first, count);
    cli::ExchangeOutcome outcome;
    outcome.ok = true;
    outcome.verdict = {FailureReason::None};
    outcome.reply = meter.Handle(request.data(), request.size()).value_or(Bytes{});
    return outcome;
}

}  // namespace

int main() {
    if (!HaveMosquitto()) {
        std::printf("skipped: %s is missing (Debian package mosquitto)\n", kMosquittoPath);
        return 0;
    }
    MosquittoBroker broker;
    if (!broker.Start()) {
        std::printf("mosquitto did not start\n");
        return 1;
    }
    cli::MqttConnection connection;
    connection.broker = {"127.0.0.1", broker.Port(), false};
    cli::MqttPublisher publisher(connection, "bench", {});
    MeterModel meter;

    std::vector<double> ms;
    for (int i = 1; i <= kPolls; ++i) {
        meter.Advance(0.02);
        const cli::WatchPoll poll =
            cli::JudgeWatchPoll(Reply(meter, meter::kSystemBlock, meter::kSystemRegisters),
                                Reply(meter, meter::kMeasureBlock, meter::kMeasureRegisters));
        const auto begin = Steady::now();
        publisher.Push(
            cli::MqttRecordOf(format::LocalIsoTime(std::chrono::system_clock::now()), poll));
        if (!publisher.WaitDelivered(static_cast<std::uint64_t>(i), std::chrono::seconds(10))) {
            std::printf("poll %d was not acknowledged within 10 s\n", i);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - begin).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    publisher.Finish(std::chrono::seconds(2));
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf(
        "poll end to PUBACK of its 35 messages, %d polls: median %.3f ms, p90 %.3f ms, "
        "max %.3f ms (limit: median %.1f ms)\n",
        kPolls, median, ms[ms.size() * 9 / 10], ms.back(), kMedianLimitMs);
    return median <= kMedianLimitMs ? 0 : 1;
}
