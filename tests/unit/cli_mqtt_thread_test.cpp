// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT publisher's thread at its end, against a broker whose host does not answer: a
// listener with a full queue, so the kernel drops the publisher's SYN and its connect waits.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "cli/options/MqttSettings.h"
#include "cli/sinks/MqttPublisher.h"
#include "tests/support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// The threads of this process.
int Threads() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(tasks);
    return count;
}

cli::MqttConnection To(const LoopbackServer& broker) {
    std::string error;
    cli::MqttConnection connection;
    connection.broker = *cli::ParseMqttUrl(broker.Url("mqtt://"), &error);
    return connection;
}

// Backlog 0 and a first connection nobody accepts: the queue is full.
struct SilentBroker {
    LoopbackServer server{0};
    int filler = server.ConnectClient();
    ~SilentBroker() { close(filler); }
};

// Polls until this process has `count` threads, at most `timeout`.
bool WaitForThreads(int count, std::chrono::seconds timeout) {
    const auto until = steady_clock::now() + timeout;
    while (Threads() != count && steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
    }
    return Threads() == count;
}

TEST(MqttPublisherThread, IsJoinedWhenItsConnectEndsWithinTheWait) {
    SilentBroker broker;
    ASSERT_GE(broker.filler, 0);
    const int before = Threads();
    std::thread room;
    {
        cli::MqttPublisher publisher(To(broker.server), "meter-1", {});
        std::this_thread::sleep_for(200ms);
        // Room in the queue while the publisher goes: the SYN sent again a second after the
        // first is taken, the connect ends, and the thread with it.
        room = std::thread([&broker] {
            std::this_thread::sleep_for(300ms);
            broker.server.Accept();
        });
    }
    room.join();
    EXPECT_EQ(Threads(), before) << "the publisher's thread outlived it";
}

TEST(MqttPublisherThread, AConnectNobodyAnswersIsLeftBehindAfterTheWait) {
    SilentBroker broker;
    ASSERT_GE(broker.filler, 0);
    const int before = Threads();
    const auto start = steady_clock::now();
    {
        cli::MqttPublisher publisher(To(broker.server), "meter-1", {});
        std::this_thread::sleep_for(200ms);
    }
    // Left to itself, the connect would wait about two minutes for an answer.
    EXPECT_LT(steady_clock::now() - start, 30s);
    // Refused from now on: the thread left behind ends at the next SYN and frees what it held,
    // which a sanitizer build watches.
    broker.server.StopListening();
    EXPECT_TRUE(WaitForThreads(before, 60s));
}

}  // namespace
