// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl watch --mqtt against a real mosquitto and the simulated meter on a pty: what a
// subscriber receives of each poll, the retained discovery configs and status, a broker
// outage in the middle of a watch, the last will after a kill, credentials kept out of sight,
// and mqtts:// with a CA made here.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/MosquittoBroker.h"

namespace {

using Args = std::vector<std::string>;
using std::chrono::milliseconds;
using std::chrono::seconds;

#define NEED_MOSQUITTO()                                                            \
    if (!HaveMosquitto()) {                                                         \
        GTEST_SKIP() << kMosquittoPath << " is missing (Debian package mosquitto)"; \
    }

std::unique_ptr<MeterSimulator> StartMeter() {
    auto sim = std::make_unique<MeterSimulator>(MeterIdentity{1, 19200, 0});
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    return sim;
}

Args Watch(const MeterSimulator& sim, const std::string& url, Args more) {
    Args args{"watch", "--port", sim.DevicePath(), "--baud", "19200", "--interval",
              "100",   "--name", "site",           "--mqtt", url};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string Plain(const MosquittoBroker& broker) {
    return "mqtt://127.0.0.1:" + std::to_string(broker.Port());
}

QJsonObject Json(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

std::string TimeOf(const ReceivedMessage& state) {
    return Json(state.payload)["time"].toString().toStdString();
}

// The time of each record watch wrote to its standard output (csv, a header first).
std::vector<std::string> RecordTimes(const std::string& out) {
    std::vector<std::string> times;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        times.push_back(line.substr(0, line.find(',')));
    }
    return times;
}

const std::string kState = "metermonitor/site/state";
const std::string kStatus = "metermonitor/site/status";

TEST(MqttWatch, EveryValueOfEachPollArrivesAndTheConfigsAreRetained) {
    NEED_MOSQUITTO();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start());
    auto sim = StartMeter();
    MqttSubscriber live(broker.Port(), "metermonitor/#");
    ASSERT_TRUE(live.WaitSubscribed());

    const CliRun run = Meterctl(Watch(*sim, Plain(broker), {"--count", "3", "--ha-discovery"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("3 records delivered, 0 dropped, 0 not delivered"), std::string::npos)
        << run.err;

    // Delivered to the broker is not yet received by a subscriber: wait for the third state
    // and the 34 values after it.
    ASSERT_TRUE(live.WaitFor([](const std::vector<ReceivedMessage>& m) {
        std::size_t states = 0;
        std::size_t last = 0;
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (m[i].topic == kState) {
                ++states;
                last = i;
            }
        }
        return states == 3 && m.size() >= last + 35;
    })) << live.Messages().size()
        << " messages";
    const std::vector<ReceivedMessage> states = live.On(kState);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(RecordTimes(run.out).size(), 3u);
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_FALSE(states[i].retain);
        const QJsonObject state = Json(states[i].payload);
        EXPECT_EQ(state["time"].toString().toStdString(), RecordTimes(run.out)[i]);
        EXPECT_TRUE(state["ok"].toBool());
        EXPECT_EQ(state["settings"].toObject()["baud"].toInt(), 19200);
        const QJsonObject quantities = state["quantities"].toObject();
        ASSERT_EQ(quantities.size(), 34);
        for (auto q = quantities.begin(); q != quantities.end(); ++q) {
            EXPECT_FALSE(q.value().toObject()["unit"].isUndefined()) << q.key().toStdString();
        }
    }
    // After each state, its 34 values, each a plain number matching the state's to its last
    // digit.
    const std::vector<ReceivedMessage> all = live.Messages();
    std::size_t seen = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].topic != kState) {
            continue;
        }
        const QJsonObject quantities = Json(all[i].payload)["quantities"].toObject();
        ASSERT_GE(all.size(), i + 35);
        for (std::size_t k = 1; k <= 34; ++k) {
            const ReceivedMessage& m = all[i + k];
            const std::string key = m.topic.substr(std::string("metermonitor/site/").size());
            const QJsonObject q = quantities[QString::fromStdString(key)].toObject();
            ASSERT_FALSE(q.isEmpty()) << m.topic;
            EXPECT_LE(std::fabs(std::stod(m.payload) - q["value"].toDouble()),
                      HalfLastDigit(m.payload))
                << key << " " << m.payload;
            EXPECT_FALSE(m.retain);
        }
        ++seen;
    }
    EXPECT_EQ(seen, 3u);
    std::map<std::string, std::string> stateUnits;
    const QJsonObject lastQuantities = Json(states.back().payload)["quantities"].toObject();
    for (auto q = lastQuantities.begin(); q != lastQuantities.end(); ++q) {
        stateUnits[q.key().toStdString()] = q.value().toObject()["unit"].toString().toStdString();
    }

    // A subscriber that comes later finds the configs and the status the run left.
    MqttSubscriber later(broker.Port(), "#");
    ASSERT_TRUE(later.WaitFor([](const auto& m) {
        return CountOn(m, kStatus) == 1 &&
               std::count_if(m.begin(), m.end(), [](const ReceivedMessage& r) {
                   return r.topic.rfind("homeassistant/sensor/", 0) == 0;
               }) == 34;
    }));
    EXPECT_EQ(later.On(kStatus)[0].payload, "offline");  // said on the clean end
    std::set<std::string> ids;
    for (const ReceivedMessage& m : later.Messages()) {
        if (m.topic.rfind("homeassistant/", 0) != 0) {
            continue;
        }
        EXPECT_TRUE(m.retain);
        const QJsonObject config = Json(m.payload);
        ids.insert(config["unique_id"].toString().toStdString());
        const std::string topic = config["state_topic"].toString().toStdString();
        EXPECT_EQ(topic.rfind("metermonitor/site/", 0), 0u) << topic;
        EXPECT_FALSE(config["state_class"].toString().isEmpty());
        const QJsonObject device = config["device"].toObject();
        EXPECT_NE(
            device["model"].toString().toStdString().find("address 1 on " + sim->DevicePath()),
            std::string::npos);
        EXPECT_EQ(device["manufacturer"].toString(), "metermonitor");
        EXPECT_FALSE(device["sw_version"].toString().isEmpty());
        EXPECT_EQ(config["origin"].toObject()["name"].toString(), "metermonitor");
        const std::string key = topic.substr(std::string("metermonitor/site/").size());
        // Each family's class and unit as Home Assistant names them, and the state's unit of
        // the quantity the same as its config's.
        const struct {
            const char* prefix;
            const char* deviceClass;
            const char* stateClass;
            const char* unit;  // "": none
        } families[] = {
            {"voltage_", "voltage", "measurement", "V"},
            {"line_voltage_", "voltage", "measurement", "V"},
            {"current_", "current", "measurement", "A"},
            {"active_power_", "power", "measurement", "W"},
            {"reactive_power_", "reactive_power", "measurement", "var"},
            {"apparent_power_", "apparent_power", "measurement", "VA"},
            {"power_factor_", "power_factor", "measurement", ""},
            {"frequency", "frequency", "measurement", "Hz"},
            {"active_energy_", "energy", "total_increasing", "Wh"},
            {"reactive_energy_", "reactive_energy", "total_increasing", "varh"},
        };
        int matched = 0;
        for (const auto& family : families) {
            if (key.rfind(family.prefix, 0) != 0) {
                continue;
            }
            ++matched;
            EXPECT_EQ(config["device_class"].toString().toStdString(), family.deviceClass) << key;
            EXPECT_EQ(config["state_class"].toString().toStdString(), family.stateClass) << key;
            EXPECT_EQ(config.contains("unit_of_measurement"), family.unit[0] != '\0') << key;
            EXPECT_EQ(config["unit_of_measurement"].toString().toStdString(), family.unit) << key;
            EXPECT_EQ(stateUnits[key], family.unit) << key;
        }
        EXPECT_EQ(matched, 1) << key;
    }
    EXPECT_EQ(ids.size(), 34u);
}

TEST(MqttWatch, RecordsQueuedWhileTheBrokerIsAwayArriveInOrder) {
    NEED_MOSQUITTO();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start());
    auto sim = StartMeter();
    // A persistent session: what the broker takes while the subscriber reconnects is kept.
    MqttSubscriber live(broker.Port(), kState, "outage-subscriber");
    ASSERT_TRUE(live.WaitSubscribed());

    CliProcess watch(Watch(*sim, Plain(broker), {}));
    ASSERT_TRUE(live.WaitFor([](const auto& m) { return m.size() >= 3; }));
    broker.Kill(SIGTERM);
    // Several polls with no broker.
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(broker.Start());
    const std::size_t before = live.Messages().size();
    // The queued records and a few new ones.
    ASSERT_TRUE(live.WaitFor([&](const auto& m) { return m.size() >= before + 15; }));
    watch.Signal(SIGINT);
    const CliRun run = watch.Finish();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("lost the broker"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("reconnected to"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" 0 dropped, 0 not delivered"), std::string::npos) << run.err;

    // The broker acknowledged every record; its copies reach the subscriber a moment later.
    const std::vector<std::string> written = RecordTimes(run.out);
    live.WaitFor([&](const auto& m) {
        std::set<std::string> times;
        for (const ReceivedMessage& message : m) {
            times.insert(TimeOf(message));
        }
        return times.size() >= written.size();
    });

    // The first arrival of each record, in the order they came: the polls' order, none
    // missing. Later copies of a record are the at-least-once resend.
    std::vector<std::string> first;
    std::set<std::string> seen;
    for (const ReceivedMessage& m : live.Messages()) {
        const std::string time = TimeOf(m);
        if (seen.insert(time).second) {
            first.push_back(time);
        }
    }
    EXPECT_GE(written.size(), 15u);
    EXPECT_EQ(first, written);
}

TEST(MqttWatch, BeyondItsBoundTheQueueDropsTheOldestAndSaysSoOnce) {
    auto sim = StartMeter();
    // Nothing listens on the port: the broker is away the whole run.
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(FreePort());
    const CliRun run = Meterctl(Watch(*sim, url, {"--count", "7", "--mqtt-queue", "3"}));
    EXPECT_EQ(run.status, 0) << run.err;  // the polls themselves went well
    EXPECT_EQ(RecordTimes(run.out).size(), 7u);
    const auto said = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = run.err.find(text); at != std::string::npos;
             at = run.err.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(said("cannot reach the broker"), 1u) << run.err;
    EXPECT_EQ(said("the oldest are dropped"), 1u) << run.err;
    EXPECT_EQ(said("0 records delivered, 4 dropped, 3 not delivered"), 1u) << run.err;
}

TEST(MqttWatch, AKilledWatchLeavesItsLastWill) {
    NEED_MOSQUITTO();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start());
    auto sim = StartMeter();
    MqttSubscriber live(broker.Port(), kStatus);
    ASSERT_TRUE(live.WaitSubscribed());

    CliProcess watch(Watch(*sim, Plain(broker), {}));
    ASSERT_TRUE(live.WaitFor([](const auto& m) { return !m.empty(); }));
    EXPECT_EQ(live.Messages()[0].payload, "online");
    watch.Signal(SIGKILL);
    watch.Finish();
    ASSERT_TRUE(live.WaitFor([](const auto& m) { return m.size() >= 2; }, seconds(10)));
    EXPECT_EQ(live.Messages()[1].payload, "offline");
    // The will is retained, so a subscriber that comes later finds it too.
    MqttSubscriber later(broker.Port(), kStatus);
    ASSERT_TRUE(later.WaitFor([](const auto& m) { return !m.empty(); }, seconds(10)));
    EXPECT_EQ(later.Messages()[0].payload, "offline");
    EXPECT_TRUE(later.Messages()[0].retain);
}

// The payloads said on the status topic while the subscriber listened, in the order they came
// (not what an earlier run left retained).
std::vector<std::string> Statuses(MqttSubscriber& sub) {
    std::vector<std::string> out;
    for (const ReceivedMessage& m : sub.On(kStatus)) {
        if (!m.retain) {
            out.push_back(m.payload);
        }
    }
    return out;
}

bool EndsWith(const std::vector<std::string>& said, const std::string& last) {
    return !said.empty() && said.back() == last;
}

TEST(MqttWatch, AFailingMeterGoesOfflineAndComesBackOnline) {
    NEED_MOSQUITTO();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start());
    const struct {
        const char* what;
        bool portGone;  // else the meter falls silent
    } rows[] = {
        {"the port removed for 4 s", true},
        {"the meter silent for a few polls", false},
    };
    for (const auto& row : rows) {
        auto sim = StartMeter();
        const std::string link = testing::TempDir() + "mqtt-port-" + std::to_string(getpid());
        unlink(link.c_str());
        ASSERT_EQ(symlink(sim->DevicePath().c_str(), link.c_str()), 0);
        MqttSubscriber live(broker.Port(), kStatus);
        ASSERT_TRUE(live.WaitSubscribed());
        CliProcess watch({"watch", "--port", link, "--baud", "19200", "--interval", "100",
                          "--timeout", "100", "--retries", "0", "--name", "site", "--mqtt",
                          Plain(broker)});
        ASSERT_TRUE(WaitFor([&] { return EndsWith(Statuses(live), "online"); })) << row.what;
        const auto start = std::chrono::steady_clock::now();
        if (row.portGone) {
            sim->Unplug();
            // The freed pseudo-terminal's number goes to the next test that asks; retried
            // through a name still pointing at it, watch would open that test's meter.
            unlink(link.c_str());
        } else {
            sim->SetFault(SimFault::Silence);
        }
        ASSERT_TRUE(WaitFor([&] { return EndsWith(Statuses(live), "offline"); }, 10)) << row.what;
        const auto wentOffline = std::chrono::steady_clock::now() - start;
        if (row.portGone) {
            std::this_thread::sleep_for(seconds(4) - std::min<std::chrono::steady_clock::duration>(
                                                         wentOffline, seconds(4)));
            // Back under the same name, on a new pseudo-terminal.
            sim->Stop();
            std::string error;
            ASSERT_TRUE(sim->Start(&error)) << error;
            ASSERT_EQ(symlink(sim->DevicePath().c_str(), link.c_str()), 0);
        } else {
            sim->SetFault(SimFault::None);
        }
        ASSERT_TRUE(WaitFor([&] { return EndsWith(Statuses(live), "online"); }, 15)) << row.what;
        watch.Signal(SIGINT);
        const CliRun run = watch.Finish();
        EXPECT_EQ(run.status, 0) << row.what << run.err;
        const std::vector<std::string> said = Statuses(live);
        // online, offline once however long it lasted, online, and offline on the clean end.
        EXPECT_EQ(said, (std::vector<std::string>{"online", "offline", "online", "offline"}))
            << row.what;
        unlink(link.c_str());
    }
}

TEST(MqttWatch, ASubscriberThatComesLaterFindsTheStatusRetained) {
    NEED_MOSQUITTO();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start());
    auto sim = StartMeter();
    MqttSubscriber live(broker.Port(), kState);
    ASSERT_TRUE(live.WaitSubscribed());
    CliProcess watch(Watch(*sim, Plain(broker), {}));
    ASSERT_TRUE(live.WaitFor([](const auto& m) { return !m.empty(); }));
    MqttSubscriber later(broker.Port(), kStatus);
    ASSERT_TRUE(later.WaitFor([](const auto& m) { return !m.empty(); }, seconds(10)));
    EXPECT_EQ(later.Messages()[0].payload, "online");
    EXPECT_TRUE(later.Messages()[0].retain);
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Finish().status, 0);
}

TEST(MqttWatch, RecordsSentToAStoppedBrokerArriveAfterItIsKilledAndStartedAgain) {
    NEED_MOSQUITTO();
    // The broker saves its sessions every second, so the subscriber's outlives the kill.
    MosquittoBroker broker([](int port) {
        return "listener " + std::to_string(port) +
               " 127.0.0.1\nallow_anonymous true\nautosave_interval 1\n";
    });
    ASSERT_TRUE(broker.Start());
    auto sim = StartMeter();
    MqttSubscriber live(broker.Port(), kState, "stopped-broker-subscriber");
    ASSERT_TRUE(live.WaitSubscribed());
    // The session on disk before the broker is stopped.
    std::this_thread::sleep_for(milliseconds(2500));

    CliProcess watch(Watch(*sim, Plain(broker), {}));
    if (!live.WaitFor([](const auto& m) { return m.size() >= 3; })) {
        watch.Signal(SIGINT);
        FAIL() << "no records before the stop\n" << watch.Finish().err << broker.Log();
    }
    // Stopped: the connection stays, nothing is acknowledged, the records keep coming.
    broker.Send(SIGSTOP);
    std::this_thread::sleep_for(milliseconds(2000));
    broker.Kill(SIGKILL);
    std::this_thread::sleep_for(milliseconds(1000));
    ASSERT_TRUE(broker.Start());
    const std::size_t before = live.Messages().size();
    ASSERT_TRUE(live.WaitFor([&](const auto& m) { return m.size() >= before + 25; }, seconds(30)))
        << broker.Log();
    watch.Signal(SIGINT);
    const CliRun run = watch.Finish();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("lost the broker"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("reconnected to"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" 0 dropped, 0 not delivered"), std::string::npos) << run.err;

    const std::vector<std::string> written = RecordTimes(run.out);
    EXPECT_GE(written.size(), 40u);
    const auto missing = [&](const std::vector<ReceivedMessage>& m) {
        std::set<std::string> times;
        for (const ReceivedMessage& message : m) {
            times.insert(TimeOf(message));
        }
        std::vector<std::string> out;
        for (const std::string& time : written) {
            if (times.count(time) == 0) {
                out.push_back(time);
            }
        }
        return out;
    };
    live.WaitFor([&](const auto& m) { return missing(m).empty(); }, seconds(10));
    const std::vector<std::string> lost = missing(live.Messages());
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << written.size()
                              << " records never arrived, the first at " << lost[0];
}

// A broker that lets in one user with a password, and nobody anonymous.
struct LoginBroker : ::testing::Test {
    const std::string user = "meters";
    const std::string password = "Pw-7f3kq9-secret";
    TempFolder files;
    std::unique_ptr<MosquittoBroker> broker;
    std::unique_ptr<MeterSimulator> sim;

    void SetUp() override {
        NEED_MOSQUITTO();
        const std::string passwords = files.File("passwd");
        const std::string make = "mosquitto_passwd -b -c " + passwords + " " + user + " " +
                                 password + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        broker = std::make_unique<MosquittoBroker>([&](int port) {
            return "listener " + std::to_string(port) + " 127.0.0.1\nallow_anonymous false\n" +
                   "password_file " + passwords + "\n";
        });
        ASSERT_TRUE(broker->Start());
        sim = StartMeter();
    }
    void TearDown() override {
        unsetenv("METERMONITOR_MQTT_USERNAME");
        unsetenv("METERMONITOR_MQTT_PASSWORD");
    }

    std::string Credentials(const std::string& text, mode_t mode) {
        const std::string path = files.File("login");
        std::ofstream(path) << text;
        chmod(path.c_str(), mode);
        return path;
    }

    // Runs watch until a state arrives through a subscriber that logs in too, reading the
    // command line of the running process; the status ends the run.
    CliRun RunUntilAState(const Args& args, std::string* cmdline, bool* arrived) {
        mosquitto_lib_init();
        MqttSubscriberWithLogin sub(broker->Port(), user, password);
        CliProcess watch(args);
        *arrived = sub.WaitForState();
        std::ifstream proc("/proc/" + std::to_string(watch.Pid()) + "/cmdline");
        *cmdline = std::string(std::istreambuf_iterator<char>(proc), {});
        watch.Signal(SIGINT);
        return watch.Finish();
    }

    // The subscriber's own login, through mosquitto_sub's options would show in ps; the
    // library keeps it in the test.
    struct MqttSubscriberWithLogin {
        mosquitto* mosq;
        std::mutex mutex;
        std::condition_variable changed;
        bool state = false;
        MqttSubscriberWithLogin(int port, const std::string& u, const std::string& p) {
            mosq = mosquitto_new(nullptr, true, this);
            mosquitto_username_pw_set(mosq, u.c_str(), p.c_str());
            mosquitto_connect_callback_set(mosq, [](mosquitto* m, void*, int rc) {
                if (rc == 0) {
                    mosquitto_subscribe(m, nullptr, "metermonitor/site/state", 1);
                }
            });
            mosquitto_message_callback_set(
                mosq, [](mosquitto*, void* self, const mosquitto_message*) {
                    auto* s = static_cast<MqttSubscriberWithLogin*>(self);
                    std::lock_guard lock(s->mutex);
                    s->state = true;
                    s->changed.notify_all();
                });
            mosquitto_connect(mosq, "127.0.0.1", port, 30);
            mosquitto_loop_start(mosq);
        }
        ~MqttSubscriberWithLogin() {
            mosquitto_disconnect(mosq);
            mosquitto_loop_stop(mosq, true);
            mosquitto_destroy(mosq);
        }
        bool WaitForState() {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, seconds(20), [&] { return state; });
        }
    };
};

TEST_F(LoginBroker, CredentialsFromAFileOrTheEnvironmentNeverShow) {
    const std::string file = Credentials(user + "\n" + password + "\n", 0600);
    std::string cmdline;
    bool arrived = false;
    CliRun run = RunUntilAState(Watch(*sim, Plain(*broker), {"--mqtt-credentials", file}), &cmdline,
                                &arrived);
    EXPECT_TRUE(arrived) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& seen : {cmdline, run.out, run.err}) {
        EXPECT_EQ(seen.find(password), std::string::npos) << seen;
    }
    EXPECT_NE(cmdline.find("watch"), std::string::npos);  // the command line was read

    setenv("METERMONITOR_MQTT_USERNAME", user.c_str(), 1);
    setenv("METERMONITOR_MQTT_PASSWORD", password.c_str(), 1);
    run = RunUntilAState(Watch(*sim, Plain(*broker), {}), &cmdline, &arrived);
    EXPECT_TRUE(arrived) << run.err;
    for (const std::string& seen : {cmdline, run.out, run.err}) {
        EXPECT_EQ(seen.find(password), std::string::npos) << seen;
    }
}

TEST_F(LoginBroker, AWrongPasswordIsRefusedAndAnOpenFileIsNotRead) {
    // Another's password: the broker refuses, watch says so and goes on polling.
    setenv("METERMONITOR_MQTT_USERNAME", user.c_str(), 1);
    setenv("METERMONITOR_MQTT_PASSWORD", "not-the-Pw-7f3kq9", 1);
    CliProcess refused(Watch(*sim, Plain(*broker), {}));
    std::this_thread::sleep_for(milliseconds(1500));
    refused.Signal(SIGINT);
    const CliRun run = refused.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("refused the connection"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not-the-Pw"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("0 records delivered"), std::string::npos) << run.err;
    unsetenv("METERMONITOR_MQTT_PASSWORD");

    const std::string file = Credentials(user + "\n" + password + "\n", 0644);
    const CliRun open = Meterctl(Watch(*sim, Plain(*broker), {"--mqtt-credentials", file}));
    EXPECT_EQ(open.status, 2);
    EXPECT_NE(open.err.find("chmod 600"), std::string::npos) << open.err;
    EXPECT_EQ(open.err.find(password), std::string::npos) << open.err;
}

// A CA and a certificate it signed for 127.0.0.1 and localhost, made with openssl.
bool MakeCertificates(const TempFolder& f) {
    const std::string d = f.path;
    const std::string commands =
        "cd " + d +
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=test-ca"
        " -keyout ca.key -out ca.pem"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key"
        " -out server.csr"
        " && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > san.ext"
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
        " -days 2 -extfile san.ext -out server.pem"
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=other-ca"
        " -keyout other.key -out other.pem";
    return std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) == 0;
}

TEST(MqttWatch, MqttsWithTheCaGiven) {
    NEED_MOSQUITTO();
    TempFolder certs;
    ASSERT_TRUE(MakeCertificates(certs));
    const int tlsPort = FreePort();
    // TLS for meterctl, plain for the test's subscriber.
    MosquittoBroker broker([&](int plain) {
        return "listener " + std::to_string(plain) + " 127.0.0.1\nallow_anonymous true\n" +
               "listener " + std::to_string(tlsPort) + " 127.0.0.1\n" + "cafile " +
               certs.File("ca.pem") + "\ncertfile " + certs.File("server.pem") + "\nkeyfile " +
               certs.File("server.key") + "\n";
    });
    ASSERT_TRUE(broker.Start());
    auto sim = StartMeter();
    MqttSubscriber live(broker.Port(), kState);
    ASSERT_TRUE(live.WaitSubscribed());
    const std::string url = "mqtts://127.0.0.1:" + std::to_string(tlsPort);

    const CliRun run =
        Meterctl(Watch(*sim, url, {"--count", "2", "--mqtt-ca", certs.File("ca.pem")}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(live.WaitFor([](const auto& m) { return m.size() >= 2; }, seconds(5))) << run.err;

    // A CA that did not sign the broker's certificate: nothing goes.
    const CliRun other =
        Meterctl(Watch(*sim, url, {"--count", "2", "--mqtt-ca", certs.File("other.pem")}));
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_NE(other.err.find("0 records delivered"), std::string::npos) << other.err;
    EXPECT_NE(other.err.find("TLS error"), std::string::npos) << other.err;
    EXPECT_EQ(live.Messages().size(), 2u);
}

}  // namespace
