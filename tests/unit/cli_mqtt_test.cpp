// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT sink's pure parts: each poll's messages against the reading they came from, the
// discovery configs read back as JSON, the queue's order, bound and resending, the URL, the
// credentials file and the options.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/options/MqttSettings.h"
#include "cli/session/MeterReading.h"
#include "cli/sinks/MqttMessages.h"
#include "cli/sinks/MqttQueue.h"
#include "cli/sinks/MqttSink.h"
#include "meter/MeterMap.h"
#include "meter/Units.h"
#include "sim/MeterModel.h"
#include "tests/support/FrameBytes.h"

namespace {

QJsonObject Json(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

std::string Str(const QJsonValue& value) {
    return value.toString().toStdString();
}

cli::ExchangeOutcome Reply(MeterModel& meter, std::uint16_t first, std::uint16_t count) {
    const Bytes request = ReadRequest(1, first, count);
    cli::ExchangeOutcome outcome;
    outcome.ok = true;
    outcome.verdict = {FailureReason::None};
    outcome.reply = meter.Handle(request.data(), request.size()).value_or(Bytes{});
    return outcome;
}

cli::WatchPoll LivePoll() {
    MeterModel meter(MeterIdentity{1, 9600, 0});
    meter.Advance(3600.0);
    meter.SetFrozen(true);
    return cli::JudgeWatchPoll(Reply(meter, meter::kSystemBlock, meter::kSystemRegisters),
                               Reply(meter, meter::kMeasureBlock, meter::kMeasureRegisters));
}

constexpr const char* kTime = "2025-03-07T14:05:09.120+01:00";

TEST(MqttMessages, EveryValueOfAPollHasItsMessage) {
    const cli::WatchPoll poll = LivePoll();
    ASSERT_TRUE(poll.reading);
    const cli::MqttRecord record = cli::MqttRecordOf(kTime, poll);
    ASSERT_EQ(record.MessageCount(), 35u);

    const cli::MqttMessage state = cli::MqttRecordMessage("ttyUSB0-1", record, 0);
    EXPECT_EQ(state.topic, "metermonitor/ttyUSB0-1/state");
    EXPECT_FALSE(state.retain);
    const QJsonObject json = Json(state.payload);
    EXPECT_EQ(Str(json["time"]), kTime);
    EXPECT_TRUE(json["ok"].toBool());
    EXPECT_EQ(Str(json["reason"]), "");
    EXPECT_EQ(json["settings"].toObject()["address"].toInt(), 1);
    const QJsonObject quantities = json["quantities"].toObject();
    EXPECT_EQ(quantities.size(), 34);

    for (std::size_t i = 0; i < poll.reading->quantities.size(); ++i) {
        const Measurement& m = poll.reading->quantities[i];
        const cli::MqttMessage message = cli::MqttRecordMessage("ttyUSB0-1", record, i + 1);
        EXPECT_EQ(message.topic, std::string("metermonitor/ttyUSB0-1/") + m.key);
        EXPECT_FALSE(message.retain);
        char* end = nullptr;
        const double value = std::strtod(message.payload.c_str(), &end);
        EXPECT_EQ(*end, '\0') << message.payload;  // a plain number, nothing else
        const std::size_t point = message.payload.find('.');
        const std::size_t decimals =
            point == std::string::npos ? 0 : message.payload.size() - point - 1;
        EXPECT_LE(std::fabs(value - m.value), 0.5 * std::pow(10.0, -double(decimals)) + 1e-9)
            << m.key << " " << message.payload;
        const QJsonObject q = quantities[m.key].toObject();
        EXPECT_DOUBLE_EQ(q["value"].toDouble(), m.value) << m.key;
        // The unit as the discovery config gives it.
        const cli::HaSensorKind kind = cli::HaSensorKindOfUnit(m.unit);
        EXPECT_EQ(Str(q["unit"]), kind.unit) << m.key;
    }
}

TEST(MqttMessages, TheStateSpellsUnitsAsSiDoes) {
    const cli::WatchPoll poll = LivePoll();
    ASSERT_TRUE(poll.reading);
    const QJsonObject quantities =
        Json(cli::MqttRecordMessage("m", cli::MqttRecordOf(kTime, poll), 0).payload)["quantities"]
            .toObject();
    std::set<std::string> units;
    for (const Measurement& m : poll.reading->quantities) {
        const QJsonObject q = quantities[m.key].toObject();
        const std::string unit = Str(q["unit"]);
        const std::string text = Str(q["text"]);
        units.insert(unit);
        // The number of the window's text, its unit re-spelt: "2.7368 KW" -> "2.7368 kW".
        EXPECT_EQ(text.substr(0, text.find(' ')), m.text.substr(0, m.text.find(' '))) << m.key;
        for (const char* box : {"Var", "KW", "KV", "KVA", "KVar", "KWh", "KA", "KHz"}) {
            EXPECT_EQ(text.find(std::string(" ") + box), std::string::npos) << m.key << " " << text;
        }
    }
    EXPECT_EQ(units, (std::set<std::string>{"", "V", "A", "W", "var", "VA", "Hz", "Wh", "varh"}));

    // The records on stdout and in files keep their keys.
    const std::string jsonl = cli::WatchRecord(cli::OutputFormat::Jsonl, kTime, poll);
    const QJsonObject kept = Json(jsonl)["quantities"].toObject();
    EXPECT_EQ(Str(kept["reactive_power_a"].toObject()["unit"]), "Var");
    EXPECT_EQ(Str(kept["reactive_energy_forward"].toObject()["unit"]), "Varh");
}

TEST(MqttMessages, SiSpellingOfEachBoxUnit) {
    const struct {
        const char* box;
        meter::Unit unit;
        const char* si;
    } rows[] = {
        {"231.96 V", meter::Unit::Volt, "231.96 V"},
        {"10.3924 KV", meter::Unit::Volt, "10.3924 kV"},
        {"2.7368 KW", meter::Unit::Watt, "2.7368 kW"},
        {"1.0000 MW", meter::Unit::Watt, "1.0000 MW"},
        {"512.3 Var", meter::Unit::Var, "512.3 var"},
        {"1.2345 KVar", meter::Unit::Var, "1.2345 kvar"},
        {"3.0011 KVA", meter::Unit::VoltAmpere, "3.0011 kVA"},
        {"-120.5 Varh", meter::Unit::VarHour, "-120.5 varh"},
        {"4.5 KVarh", meter::Unit::VarHour, "4.5 kvarh"},
        {"50.00 Hz", meter::Unit::Hertz, "50.00 Hz"},
        {"0.998", meter::Unit::None, "0.998"},
        {"12.5 W", meter::Unit::Var, "12.5 W"},  // not this unit's: left as it is
    };
    for (const auto& row : rows) {
        EXPECT_EQ(meter::SiSpelt(row.box, row.unit), row.si) << row.box;
    }
}

TEST(MqttMessages, AFailedPollSendsItsStateAlone) {
    cli::ExchangeOutcome silent;
    silent.verdict = {FailureReason::NoReply};
    const cli::WatchPoll poll = cli::JudgeWatchPoll(silent, {});
    const cli::MqttRecord record = cli::MqttRecordOf(kTime, poll);
    ASSERT_EQ(record.MessageCount(), 1u);
    const QJsonObject json = Json(cli::MqttRecordMessage("m", record, 0).payload);
    EXPECT_FALSE(json["ok"].toBool());
    EXPECT_EQ(Str(json["reason"]), "no_reply");
    EXPECT_FALSE(json.contains("quantities"));
}

TEST(MqttMessages, StatusIsRetainedOnlineOrOffline) {
    const cli::MqttMessage online = cli::MqttStatusMessage("site-2", true);
    const cli::MqttMessage offline = cli::MqttStatusMessage("site-2", false);
    EXPECT_EQ(online.topic, "metermonitor/site-2/status");
    EXPECT_EQ(online.payload, "online");
    EXPECT_EQ(offline.payload, "offline");
    EXPECT_TRUE(online.retain && offline.retain);
}

TEST(MqttDiscovery, OneRetainedConfigPerQuantity) {
    const std::vector<cli::MqttMessage> configs =
        cli::HaDiscoveryMessages("ttyUSB0-7", 7, "/dev/ttyUSB0");
    ASSERT_EQ(configs.size(), MeasurementColumns().size());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const std::string key = MeasurementColumns()[i].key;
        EXPECT_EQ(configs[i].topic,
                  "homeassistant/sensor/metermonitor_ttyUSB0-7/" + key + "/config");
        EXPECT_TRUE(configs[i].retain);
        const QJsonObject json = Json(configs[i].payload);
        ids.insert(Str(json["unique_id"]));
        EXPECT_EQ(Str(json["state_topic"]), "metermonitor/ttyUSB0-7/" + key);
        EXPECT_EQ(Str(json["availability_topic"]), "metermonitor/ttyUSB0-7/status");
        const QJsonObject device = json["device"].toObject();
        EXPECT_EQ(Str(device["identifiers"].toArray()[0]), "metermonitor_ttyUSB0-7");
        EXPECT_NE(Str(device["model"]).find("address 7 on /dev/ttyUSB0"), std::string::npos);
        EXPECT_EQ(Str(device["manufacturer"]), "metermonitor");
        EXPECT_EQ(Str(device["sw_version"]), METERCTL_VERSION);
        const QJsonObject origin = json["origin"].toObject();
        EXPECT_EQ(Str(origin["name"]), "metermonitor");
        EXPECT_EQ(Str(origin["sw_version"]), METERCTL_VERSION);
    }
    EXPECT_EQ(ids.size(), configs.size());  // unique_id unique per quantity
}

TEST(MqttDiscovery, ClassesAndUnitsAsHomeAssistantNamesThem) {
    const struct {
        const char* key;
        const char* deviceClass;  // "" none
        const char* stateClass;
        const char* unit;  // "" none
    } rows[] = {
        {"voltage_a", "voltage", "measurement", "V"},
        {"line_voltage_ca", "voltage", "measurement", "V"},
        {"current_zero_sequence", "current", "measurement", "A"},
        {"active_power_total", "power", "measurement", "W"},
        {"reactive_power_b", "reactive_power", "measurement", "var"},
        {"apparent_power_c", "apparent_power", "measurement", "VA"},
        {"power_factor_total", "power_factor", "measurement", ""},
        {"frequency", "frequency", "measurement", "Hz"},
        {"active_energy_forward", "energy", "total_increasing", "Wh"},
        {"active_energy_reverse", "energy", "total_increasing", "Wh"},
        {"reactive_energy_forward", "reactive_energy", "total_increasing", "varh"},
        {"reactive_energy_reverse", "reactive_energy", "total_increasing", "varh"},
    };
    const std::vector<cli::MqttMessage> configs = cli::HaDiscoveryMessages("m", 1, "/dev/ttyS0");
    for (const auto& row : rows) {
        const auto it = std::find_if(configs.begin(), configs.end(), [&](const auto& c) {
            return c.topic ==
                   std::string("homeassistant/sensor/metermonitor_m/") + row.key + "/config";
        });
        ASSERT_NE(it, configs.end()) << row.key;
        const QJsonObject json = Json(it->payload);
        EXPECT_EQ(json.contains("device_class"), row.deviceClass[0] != '\0') << row.key;
        EXPECT_EQ(Str(json["device_class"]), row.deviceClass) << row.key;
        EXPECT_EQ(Str(json["state_class"]), row.stateClass) << row.key;
        EXPECT_EQ(json.contains("unit_of_measurement"), row.unit[0] != '\0') << row.key;
        EXPECT_EQ(Str(json["unit_of_measurement"]), row.unit) << row.key;
    }
}

TEST(MqttAvailability, OfflineAfterThreeFailuresOrAPortErrorOnlineAtTheNextGoodPoll) {
    struct Poll {
        bool ok;
        bool portError;
        bool online;  // after it
    };
    const struct {
        const char* what;
        std::vector<Poll> polls;
    } rows[] = {
        {"good polls", {{true, false, true}, {true, false, true}}},
        {"two failures are not enough",
         {{false, false, true}, {false, false, true}, {true, false, true}, {false, false, true}}},
        {"the third in a row",
         {{false, false, true},
          {false, false, true},
          {false, false, false},
          {false, false, false},
          {true, false, true}}},
        {"a good poll starts the count again",
         {{false, false, true},
          {false, false, true},
          {true, false, true},
          {false, false, true},
          {false, false, true},
          {false, false, false}}},
        {"a port error at once", {{true, false, true}, {false, true, false}, {true, false, true}}},
        {"a port error at the first poll", {{false, true, false}, {false, false, false}}},
    };
    for (const auto& row : rows) {
        cli::MeterAvailability availability;
        for (std::size_t i = 0; i < row.polls.size(); ++i) {
            const Poll& p = row.polls[i];
            EXPECT_EQ(availability.Polled(p.ok, p.portError), p.online) << row.what << " " << i;
            EXPECT_EQ(availability.Online(), p.online) << row.what << " " << i;
        }
    }
    cli::MeterAvailability other;
    other.Polled(true, false);
    other.LineLost();
    EXPECT_FALSE(other.Online());
    EXPECT_TRUE(other.Polled(true, false));
}

cli::MqttRecord RecordOf(int values) {
    cli::MqttRecord record;
    record.state = "{}";
    record.values.assign(static_cast<std::size_t>(values), "1");
    return record;
}

// Every position the queue hands out until it has none, each marked sent.
std::vector<cli::MqttQueue::Position> SendAll(cli::MqttQueue& queue) {
    std::vector<cli::MqttQueue::Position> sent;
    while (const auto next = queue.Next()) {
        sent.push_back(*next);
        queue.Sent();
    }
    return sent;
}

using P = cli::MqttQueue::Position;

TEST(MqttQueue, SendsEveryMessageInOrderAndLetsGoOfAcknowledgedRecords) {
    cli::MqttQueue queue(10);
    queue.Push(RecordOf(1));  // 2 messages
    queue.Push(RecordOf(0));  // 1 message
    const std::vector<P> sent = SendAll(queue);
    EXPECT_EQ(sent, (std::vector<P>{{0, 0}, {0, 1}, {1, 0}}));
    queue.Acked({0, 1});
    queue.Acked({0, 1});  // a duplicate acknowledgement counts once
    EXPECT_EQ(queue.Delivered(), 0u);
    queue.Acked({1, 0});  // a later record waits for the one before it
    EXPECT_EQ(queue.Size(), 2u);
    queue.Acked({0, 0});
    EXPECT_EQ(queue.Delivered(), 2u);
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Next());
}

TEST(MqttQueue, ALostConnectionResendsFromTheOldestUnacknowledged) {
    cli::MqttQueue queue(10);
    for (int i = 0; i < 3; ++i) {
        queue.Push(RecordOf(1));
    }
    SendAll(queue);
    queue.Acked({0, 0});
    queue.Acked({1, 0});  // the broker had some of the second record, not all
    queue.Rewind();
    // Record 0's second message first, then on in order, acknowledged ones included.
    EXPECT_EQ(SendAll(queue), (std::vector<P>{{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    queue.Acked({0, 1});
    EXPECT_EQ(queue.Delivered(), 1u);
    queue.Rewind();
    EXPECT_EQ(queue.Next(), (P{1, 1}));
}

TEST(MqttQueue, AtItsBoundDropsTheOldestAndCountsThem) {
    cli::MqttQueue queue(3);
    int drops = 0;
    for (int i = 0; i < 5; ++i) {
        drops += queue.Push(RecordOf(0)) ? 1 : 0;
    }
    EXPECT_EQ(drops, 2);
    EXPECT_EQ(queue.Dropped(), 2u);
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Record(1), nullptr);
    EXPECT_NE(queue.Record(2), nullptr);
    EXPECT_EQ(queue.Next(), (P{2, 0}));

    // A record on its way when it is dropped: its acknowledgement changes nothing, and the
    // cursor moves on to the new oldest.
    SendAll(queue);
    queue.Rewind();
    queue.Sent();  // record 2 sent again
    queue.Push(RecordOf(0));
    queue.Acked({2, 0});
    EXPECT_EQ(queue.Delivered(), 0u);
    EXPECT_EQ(queue.Next(), (P{3, 0}));
    EXPECT_EQ(queue.Dropped(), 3u);
}

TEST(MqttUrl, HostsPortsAndRefusals) {
    const struct {
        const char* url;
        const char* host;  // nullptr: refused
        int port;
        bool tls;
    } rows[] = {
        {"mqtt://broker.site", "broker.site", 1883, false},
        {"mqtt://10.0.0.5:1884", "10.0.0.5", 1884, false},
        {"mqtt://10.0.0.5:1884/", "10.0.0.5", 1884, false},
        {"mqtts://broker.site", "broker.site", 8883, true},
        {"mqtts://[::1]:8884", "::1", 8884, true},
        {"mqtt://[::1]", "::1", 1883, false},
        {"mqtt://user:secret@broker", nullptr, 0, false},
        {"mqtt://broker:0", nullptr, 0, false},
        {"mqtt://broker:", nullptr, 0, false},
        {"mqtt://broker:65536", nullptr, 0, false},
        {"mqtt://", nullptr, 0, false},
        {"mqtt://[::1", nullptr, 0, false},
        {"mqtt://broker/topic", nullptr, 0, false},
        {"tcp://broker", nullptr, 0, false},
    };
    for (const auto& row : rows) {
        std::string error;
        const auto broker = cli::ParseMqttUrl(row.url, &error);
        ASSERT_EQ(broker.has_value(), row.host != nullptr) << row.url << ": " << error;
        if (!broker) {
            EXPECT_FALSE(error.empty()) << row.url;
            EXPECT_EQ(error.find("secret"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(broker->host, row.host) << row.url;
        EXPECT_EQ(broker->port, row.port) << row.url;
        EXPECT_EQ(broker->tls, row.tls) << row.url;
    }
}

struct LoginFile : ::testing::Test {
    std::string path = ::testing::TempDir() + "mqtt-login-" + std::to_string(getpid());
    void Write(const std::string& text, mode_t mode) {
        std::ofstream(path) << text;
        chmod(path.c_str(), mode);
    }
    void TearDown() override {
        unlink(path.c_str());
        unsetenv(cli::kMqttUsernameVariable);
        unsetenv(cli::kMqttPasswordVariable);
    }
};

TEST_F(LoginFile, ReadFromAFileOnlyItsOwnerMayRead) {
    Write("meters\nS3cret pass\n", 0600);
    std::string error;
    const auto login = cli::ReadMqttLogin(path, &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->username, "meters");
    EXPECT_EQ(login->password, "S3cret pass");

    for (const mode_t mode : {0640, 0604, 0620, 0660}) {
        Write("meters\nS3cret pass\n", mode);
        error.clear();
        EXPECT_FALSE(cli::ReadMqttLogin(path, &error)) << std::oct << mode;
        EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
        EXPECT_EQ(error.find("S3cret"), std::string::npos) << error;
    }
    Write("\n", 0600);
    error.clear();
    EXPECT_FALSE(cli::ReadMqttLogin(path, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(cli::ReadMqttLogin(path + ".missing", &error));
    EXPECT_NE(error.find(".missing"), std::string::npos);
}

TEST_F(LoginFile, ElseFromTheEnvironment) {
    std::string error;
    EXPECT_FALSE(cli::ReadMqttLogin("", &error));
    EXPECT_TRUE(error.empty());  // no login: an anonymous broker
    setenv(cli::kMqttPasswordVariable, "pw", 1);
    EXPECT_FALSE(cli::ReadMqttLogin("", &error));
    EXPECT_FALSE(error.empty());  // a password without a user is a mistake worth saying
    setenv(cli::kMqttUsernameVariable, "meters", 1);
    error.clear();
    const auto login = cli::ReadMqttLogin("", &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->username, "meters");
    EXPECT_EQ(login->password, "pw");
}

TEST(MqttOptions, GoWithWatchAndWithEachOther) {
    const std::vector<std::string> watch{"watch", "--interval", "1000"};
    const auto parse = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = watch;
        args.insert(args.end(), extra.begin(), extra.end());
        return cli::ParseCommandLine(args);
    };
    const cli::ParseOutcome full =
        parse({"--mqtt", "mqtts://b:8884", "--mqtt-ca", "ca.pem", "--ha-discovery", "--mqtt-queue",
               "50", "--mqtt-credentials", "login"});
    ASSERT_EQ(full.kind, cli::ParseOutcome::Kind::Run) << full.error;
    EXPECT_EQ(full.options.mqttUrl, "mqtts://b:8884");
    EXPECT_EQ(full.options.mqttCa, "ca.pem");
    EXPECT_TRUE(full.options.haDiscovery);
    EXPECT_EQ(full.options.mqttQueue, 50u);
    EXPECT_EQ(full.options.mqttCredentials, "login");
    EXPECT_EQ(parse({"--mqtt", "mqtt://b"}).options.mqttQueue, 10000u);

    const std::vector<std::vector<std::string>> refused{
        {"--ha-discovery"},
        {"--mqtt-queue", "5"},
        {"--mqtt", "mqtt://b", "--mqtt-ca", "ca.pem"},
        {"--mqtt", "mqtt://u:p@b"},
        {"--mqtt", "mqtt://b", "--mqtt-queue", "0"},
    };
    for (const auto& extra : refused) {
        EXPECT_EQ(parse(extra).kind, cli::ParseOutcome::Kind::Error) << extra[0];
    }
    EXPECT_EQ(cli::ParseCommandLine({"read", "--mqtt", "mqtt://b"}).kind,
              cli::ParseOutcome::Kind::Error);
}

}  // namespace
