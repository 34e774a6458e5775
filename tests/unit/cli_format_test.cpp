// SPDX-License-Identifier: GPL-3.0-or-later
// What meterctl writes: the reading in its three forms, watch records, record lists and the
// texts of port errors and failed exchanges.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cli/session/MeterReading.h"
#include "cli/sinks/OutputRows.h"
#include "cli/sinks/WatchSink.h"
#include "cli/texts/CliText.h"
#include "tests/support/CsvFields.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

using namespace cli;

namespace {

// PT 10, CT 5, address 17, wiring 3, odd parity (code 2), 19200 baud (code 4), class 0.2.
std::vector<std::uint8_t> Settings() {
    std::vector<std::uint8_t> data(38, 0);
    data[1] = 17;
    data[3] = 3;
    data[7] = 2;
    data[9] = 4;
    data[11] = 2;
    data[13] = 3;
    data[15] = 10;
    data[19] = 5;
    data[35] = 1;
    return data;
}

std::vector<std::uint8_t> Measurements() {
    std::vector<std::uint16_t> r(41, 0);
    r[0] = 23016;   // 2301.6 V: "2.30 KV"
    r[4] = 0xFF06;  // -250: -5000 W stays in watts
    r[5] = 9500;    // 0.95
    r[35] = 1250;   // reverse active energy 62500 Wh, shown with its '-'
    std::vector<std::uint8_t> data;
    for (const std::uint16_t word : r) {
        data.push_back(static_cast<std::uint8_t>(word >> 8));
        data.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return data;
}

meter::Reading Known() {
    return meter::BuildReading(meter::ParseSettingsBlock(Settings().data()), Measurements().data(),
                               meter::kPowerScaleAfterSettingsRead);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

QJsonDocument Parsed(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc;
}

TEST(CliReading, JsonHoldsTheSettingsAndEachQuantity) {
    const std::string json = FormatReading(Known(), OutputFormat::Json);
    for (const char* part : {
             R"("settings": {"address": 17, "wiring": 3, "wiring_name": "3p3w-balanced", )"
             R"("pt": 10, "ct": 5, "accuracy": 1, "accuracy_class": "0.2", "baud": 19200, )"
             R"("parity": "odd", "decimal_exponent": 3, "byte11": 2, "summary": "2,1,1000"})",
             R"("power_scale": 4)",
             R"("voltage_a": {"value": 2301.6, "unit": "V", "text": "2.30 KV", )"
             R"("resolution": 0.1})",
             R"("active_power_a": {"value": -5000, "unit": "W", "text": "-5000.0 W", )"
             R"("resolution": 20})",
             R"("power_factor_a": {"value": 0.95, "unit": "", "text": "0.9500", )"
             R"("resolution": 1e-04})",
             R"("active_energy_reverse": {"value": 62500, "unit": "Wh", "text": "-62.5000 KWh", )"
             R"("resolution": 50})",
         }) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    }
    const QJsonObject root = Parsed(json).object();
    EXPECT_EQ(root.size(), 3);
    const QJsonObject quantities = root["quantities"].toObject();
    ASSERT_EQ(quantities.size(), 34);
    for (const QString& key : quantities.keys()) {
        const QJsonObject q = quantities[key].toObject();
        EXPECT_TRUE(q["value"].isDouble() && q["unit"].isString() && q["text"].isString() &&
                    q["resolution"].toDouble() > 0.0)
            << key.toStdString();
    }
}

TEST(CliReading, UnknownCodesAreNullOrNamedUnknown) {
    std::vector<std::uint8_t> settings = Settings();
    settings[3] = 9;  // wiring
    settings[7] = 7;  // parity code
    settings[9] = 8;  // baud code
    const std::string json = FormatReading(
        meter::BuildReading(meter::ParseSettingsBlock(settings.data()), Measurements().data(),
                            meter::kPowerScaleAfterSettingsRead),
        OutputFormat::Json);
    const QJsonObject s = Parsed(json).object()["settings"].toObject();
    EXPECT_EQ(s["wiring_name"].toString(), "unknown");
    EXPECT_TRUE(s["baud"].isNull());
    EXPECT_EQ(s["parity"].toString(), "unknown");
}

TEST(CliReading, CsvIsAHeaderAndARowOfTheSameWidth) {
    const std::vector<std::string> lines = Lines(FormatReading(Known(), OutputFormat::Csv));
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> header = CsvFields(lines[0]);
    const std::vector<std::string> row = CsvFields(lines[1]);
    ASSERT_EQ(header.size(), 12u + 1u + 34u);
    ASSERT_EQ(row.size(), header.size());
    // The values with the decimals of the window's texts in their base units.
    const struct {
        const char* column;
        const char* value;
    } cells[] = {
        {"address", "17"},
        {"summary", "2,1,1000"},
        {"power_scale", "4"},
        {"voltage_a_V", "2301.60"},
        {"active_power_a_W", "-5000.0"},
        {"power_factor_a", "0.9500"},
        {"frequency_Hz", "0.000"},
        {"active_energy_reverse_Wh", "62500.0"},
        {"line_voltage_mean_V", "0.00"},
    };
    for (const auto& cell : cells) {
        const auto at = std::find(header.begin(), header.end(), cell.column);
        ASSERT_NE(at, header.end()) << cell.column;
        EXPECT_EQ(row[static_cast<std::size_t>(at - header.begin())], cell.value) << cell.column;
    }
}

TEST(CliReading, TableAlignsTheTextsOnTheRight) {
    const std::vector<std::string> lines = Lines(FormatReading(Known(), OutputFormat::Table));
    const auto measurements = std::find(lines.begin(), lines.end(), "Measurements");
    ASSERT_NE(measurements, lines.end());
    ASSERT_EQ(lines.end() - measurements, 35);
    for (auto line = measurements + 1; line != lines.end(); ++line) {
        EXPECT_EQ(line->size(), measurements[1].size()) << *line;
    }
    EXPECT_EQ(measurements[1].rfind("  voltage_a ", 0), 0u);
    EXPECT_EQ(measurements[1].substr(measurements[1].size() - 8), " 2.30 KV");
    const std::string settings = FormatReading(Known(), OutputFormat::Table);
    EXPECT_NE(settings.find("  wiring            3 (3p3w-balanced)\n"), std::string::npos);
    EXPECT_NE(settings.find("  decimal exponent  3 (shown, not applied)\n"), std::string::npos);
}

// The block's baud and parity registers are inferred: the line the meter answered on is the
// fact, and a block that names another is marked, never taken for the line.
TEST(CliReading, ABlockThatNamesAnotherLineIsMarked) {
    std::vector<std::uint8_t> zeros(38, 0);  // a meter of another make: 0 there, "1200 baud"
    const meter::SettingsBlock peer = meter::ParseSettingsBlock(zeros.data());
    const meter::SettingsBlock known = Known().settings;  // 19200, odd
    const struct {
        const char* name;
        meter::SettingsBlock settings;
        AnsweredLine line;
        const char* baud;    // the table's baud line
        const char* parity;  // and its parity line
        bool agree;
        const char* note;
    } rows[] = {
        {"the block names the line", known, {19200, 1}, "19200\n", "odd\n", true, ""},
        {"another baud rate",
         known,
         {9600, 1},
         "19200 (but the meter answered at 9600)\n",
         "odd\n",
         false,
         "the settings block gives baud 19200 and parity odd, but the meter answered at "
         "9600,O,8,1"},
        {"another parity",
         known,
         {19200, 2},
         "19200\n",
         "odd (but the meter answered with even)\n",
         false,
         "but the meter answered at 19200,E,8,1"},
        {"zeros at 9600",
         peer,
         {9600, 0},
         "1200 (but the meter answered at 9600)\n",
         "none\n",
         false,
         "gives baud 1200 and parity none, but the meter answered at 9600,N,8,2; these two "
         "registers are inferred"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const meter::Reading reading = meter::BuildReading(row.settings, Measurements().data(),
                                                           meter::kPowerScaleAfterSettingsRead);
        const std::string table = FormatReading(reading, OutputFormat::Table, row.line);
        EXPECT_NE(table.find(std::string("  baud              ") + row.baud), std::string::npos)
            << table;
        EXPECT_NE(table.find(std::string("  parity            ") + row.parity), std::string::npos)
            << table;
        const QJsonObject line = Parsed(FormatReading(reading, OutputFormat::Json, row.line))
                                     .object()["line"]
                                     .toObject();
        EXPECT_EQ(line["baud"].toInt(), row.line.baud);
        EXPECT_EQ(line["parity"].toString().toStdString(),
                  std::string(row.line.parity == 0   ? "none"
                              : row.line.parity == 1 ? "odd"
                                                     : "even"));
        EXPECT_EQ(line["settings_agree"].toBool(!row.agree), row.agree);
        const std::string note = LineDisagreement(row.settings, row.line);
        EXPECT_EQ(note.empty(), row.agree) << note;
        EXPECT_NE(note.find(row.note), std::string::npos) << note;
    }
}

TEST(CliText, ShellWordsAreQuotedOnlyWhereTheShellWouldReadThem) {
    const struct {
        const char* word;
        const char* shell;
    } rows[] = {
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"rtu+tcp://10.0.0.7:4001", "rtu+tcp://10.0.0.7:4001"},
        {"rtu+tcp://gw:4001?pause=20", "'rtu+tcp://gw:4001?pause=20'"},
        {"/tmp/my port", "'/tmp/my port'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ShellWord(row.word), row.shell);
    }
    EXPECT_EQ(MeterctlCommand("/dev/ttyUSB0", 7, 9600, 2, "read"),
              "meterctl --port /dev/ttyUSB0 --baud 9600 --parity even --address 7 read");
}

TEST(CliWatch, RecordsAreOneLineEachWithTheirReason) {
    const meter::Reading reading = Known();
    const std::vector<std::string> header = CsvFields(Lines(WatchCsvHeader()).at(0));
    ASSERT_EQ(header.size(), 4u + 12u + 1u + 34u);
    EXPECT_EQ(header[0], "time");
    EXPECT_EQ(header[2], "reason");
    EXPECT_EQ(header[3], "reason_text");

    WatchPoll good;
    good.settings = reading.settings;
    good.reading = reading;
    WatchPoll settingsFailed;
    settingsFailed.reasonKey = "bad_crc";
    settingsFailed.reason = "settings: x, y";
    WatchPoll valuesFailed;
    valuesFailed.settings = reading.settings;
    valuesFailed.reasonKey = "no_reply";
    valuesFailed.reason = "measurements: no reply";
    const std::string ok = WatchRecord(OutputFormat::Csv, "T1", good);
    const std::string failed = WatchRecord(OutputFormat::Csv, "T2", settingsFailed);
    const std::string half = WatchRecord(OutputFormat::Csv, "T3", valuesFailed);
    for (const std::string& record : {ok, failed, half}) {
        ASSERT_EQ(record.find('\n'), record.size() - 1) << record;
        EXPECT_EQ(CsvFields(record.substr(0, record.size() - 1)).size(), header.size());
    }
    EXPECT_EQ(CsvFields(ok)[1], "1");
    EXPECT_EQ(CsvFields(ok)[2], "");
    const std::vector<std::string> failedFields = CsvFields(failed.substr(0, failed.size() - 1));
    EXPECT_EQ(failedFields[1], "0");
    EXPECT_EQ(failedFields[2], "bad_crc");
    EXPECT_EQ(failedFields[3], "settings: x, y");
    EXPECT_EQ(failedFields[4], "") << "no settings known";
    // The measurements failed after the settings were read: those are in the record.
    const std::vector<std::string> halfFields = CsvFields(half.substr(0, half.size() - 1));
    EXPECT_EQ(halfFields[4], "17");
    EXPECT_EQ(halfFields[4 + 12], "") << "no power scale without values";
    EXPECT_EQ(halfFields.back(), "");

    EXPECT_EQ(WatchRecord(OutputFormat::Jsonl, "T2", settingsFailed),
              "{\"time\": \"T2\", \"ok\": false, \"reason\": \"bad_crc\", \"reason_text\": "
              "\"settings: x, y\"}\n");
    const QJsonObject halfRecord =
        Parsed(WatchRecord(OutputFormat::Jsonl, "T3", valuesFailed)).object();
    EXPECT_EQ(halfRecord["reason"].toString(), "no_reply");
    EXPECT_EQ(halfRecord["settings"].toObject()["address"].toInt(), 17);
    EXPECT_FALSE(halfRecord.contains("quantities"));
    const std::string line = WatchRecord(OutputFormat::Jsonl, "T1", good);
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    const QJsonObject record = Parsed(line).object();
    EXPECT_EQ(record["time"].toString(), "T1");
    EXPECT_TRUE(record["ok"].toBool());
    EXPECT_EQ(record["reason"].toString(), "");
    EXPECT_EQ(record["power_scale"].toInt(), 4);
    EXPECT_EQ(record["settings"].toObject()["pt"].toInt(), 10);
    EXPECT_EQ(record["quantities"].toObject()["voltage_a"].toObject()["text"].toString(),
              "2.30 KV");
}

// Which read failed, its key and its words; the settings of a poll whose values failed.
TEST(CliWatch, JudgedPollsNameTheFailedRead) {
    ExchangeOutcome settings;
    settings.ok = true;
    settings.verdict = {FailureReason::None};
    settings.reply = {0x11, 0x03, 38};
    const std::vector<std::uint8_t> block = Settings();
    settings.reply.insert(settings.reply.end(), block.begin(), block.end());
    ExchangeOutcome values;
    values.verdict = {FailureReason::Exception, 2, 0};
    WatchPoll poll = JudgeWatchPoll(settings, values);
    ASSERT_TRUE(poll.settings);
    EXPECT_EQ(poll.settings->address, 17);
    EXPECT_FALSE(poll.reading);
    EXPECT_EQ(poll.reasonKey, "exception");
    EXPECT_EQ(poll.reason, "measurements: exception 2 (illegal data address)");

    settings.ok = false;
    settings.verdict = {FailureReason::PortError};
    settings.portError = PortError{PortErrorKind::Gone, "/dev/ttyUSB9", EIO, {}};
    poll = JudgeWatchPoll(settings, values);
    EXPECT_FALSE(poll.settings);
    EXPECT_EQ(poll.reasonKey, "port_error");
    EXPECT_EQ(poll.reason,
              "port error: /dev/ttyUSB9 went away (unplugged?); retrying every second");

    settings.portError.reset();
    settings.verdict = {FailureReason::TooShort};
    poll = JudgeWatchPoll(settings, values);
    EXPECT_EQ(poll.reasonKey, "too_short");
    EXPECT_EQ(poll.reason, "settings: a reply cut short");

    const std::vector<std::uint8_t> measurements = Measurements();
    ExchangeOutcome both = settings;
    both.ok = true;
    both.verdict = {FailureReason::None};
    values.ok = true;
    values.verdict = {FailureReason::None};
    values.reply = {0x11, 0x03, 82};
    values.reply.insert(values.reply.end(), measurements.begin(), measurements.end());
    poll = JudgeWatchPoll(both, values);
    ASSERT_TRUE(poll.reading);
    EXPECT_EQ(poll.reasonKey, "");
    EXPECT_EQ(poll.reading->Find("voltage_a")->text, "2.30 KV");
}

TEST(CliRows, EachFormOfAList) {
    const Rows rows{{"address", "baud", "parity", "answer"},
                    {{{"3", true}, {"9600", true}, {"none", false}, {"reply", false}},
                     {{"17", true},
                      {"19200", true},
                      {"none", false},
                      {"exception 4 (server device failure)", false}}}};
    EXPECT_EQ(FormatRows(rows, OutputFormat::Table),
              "address   baud  parity  answer\n"
              "      3   9600  none    reply\n"
              "     17  19200  none    exception 4 (server device failure)\n");
    EXPECT_EQ(FormatRows(rows, OutputFormat::Csv),
              "address,baud,parity,answer\n"
              "3,9600,none,reply\n"
              "17,19200,none,exception 4 (server device failure)\n");
    const std::string json = FormatRows(rows, OutputFormat::Json);
    const QJsonArray array = Parsed(json).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[1].toObject()["address"].toInt(), 17);
    EXPECT_EQ(array[1].toObject()["parity"].toString(), "none");
    EXPECT_EQ(FormatRows({rows.columns, {}}, OutputFormat::Json), "[]\n");
}

TEST(CliText, PortErrorsSayTheCauseAndTheFix) {
    const struct {
        PortError error;
        const char* part;
    } rows[] = {
        {{PortErrorKind::NoDevice, "/dev/ttyUSB9", ENOENT, {}}, ": no such device; is the adapter"},
        {{PortErrorKind::Permission, "/dev/ttyUSB9", EACCES, {}}, "dialout group"},
        {{PortErrorKind::Busy, "/dev/ttyUSB9", EBUSY, {}}, "another program holds it"},
        {{PortErrorKind::Busy, "/dev/ttyUSB9", EBUSY, {}, {{4242, "mbpoll"}}},
         ": it is in use by mbpoll (pid 4242); stop that program, or use another port"},
        {{PortErrorKind::Busy, "/dev/ttyUSB9", EBUSY, {}, {{10, "bash"}, {11, "sleep"}}},
         "in use by bash (pid 10), sleep (pid 11);"},
        {{PortErrorKind::Busy,
          "/dev/ttyUSB9",
          EBUSY,
          {},
          {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d%s"}}},
         "in use by a (pid 1), b (pid 2), c (pid 3), …;"},
        {{PortErrorKind::Permission,
          "/dev/ttyUSB9",
          EACCES,
          {},
          {},
          PortAccess{020660, "root", "dialout", PermissionAdvice::JoinGroup}},
         "(crw-rw---- root:dialout): permission denied; add yourself to the dialout group "
         "(sudo usermod -aG dialout $USER) and log in again"},
        {{PortErrorKind::Permission,
          "/dev/ttyUSB9",
          EACCES,
          {},
          {},
          PortAccess{020660, "root", "uucp", PermissionAdvice::LogInAgain}},
         "you are in the uucp group, but this session began before you were added: log out and "
         "in again (or run newgrp uucp)"},
        {{PortErrorKind::Permission,
          "/dev/ttyUSB9",
          EACCES,
          {},
          {},
          PortAccess{020000, "root", "root", PermissionAdvice::AskAdministrator}},
         "(c--------- root:root): permission denied; joining a group will not help: an "
         "administrator must allow it, with a udev rule"},
        {{PortErrorKind::Unsupported, "/dev/ttyUSB9", EINVAL, "9600,E,8,1"},
         "refuses the line settings 9600,E,8,1"},
        {{PortErrorKind::Gone, "/dev/ttyUSB9", EIO, {}}, "went away"},
        {{PortErrorKind::NotSerial, "/dev/ttyUSB9", ENOTTY, {}}, "is not a serial device"},
        {{PortErrorKind::SendTimeout, "/dev/ttyUSB9", ETIMEDOUT, {}}, "could not be sent in time"},
        {{PortErrorKind::Other, "/dev/ttyUSB9", EIO, {}}, "Input/output error"},
    };
    for (const auto& row : rows) {
        const std::string text = PortErrorWords(row.error);
        EXPECT_NE(text.find("/dev/ttyUSB9"), std::string::npos) << text;
        EXPECT_NE(text.find(row.part), std::string::npos) << text;
    }
}

TEST(CliText, GatewayErrorsSayTheCauseAndTheFix) {
    const std::string url = "tcp://192.168.1.20:502";
    const struct {
        PortError error;
        const char* part;
    } rows[] = {
        {{PortErrorKind::BadAddress, "tcp://192.168.1.20", EINVAL, {}},
         "write rtu+tcp://HOST:PORT (RTU over TCP) or tcp://HOST:PORT (Modbus TCP)"},
        {{PortErrorKind::HostUnknown, url, 0, {}}, "the host name is not known"},
        {{PortErrorKind::Refused, url, ECONNREFUSED, {}}, "the gateway refuses the connection"},
        {{PortErrorKind::Unreachable, url, ETIMEDOUT, {}}, "the gateway does not answer"},
        {{PortErrorKind::Dropped, url, ECONNRESET, {}}, "the gateway closed the connection"},
    };
    for (const auto& row : rows) {
        const std::string text = PortErrorWords(row.error);
        EXPECT_NE(text.find(row.error.device), std::string::npos) << text;
        EXPECT_NE(text.find(row.part), std::string::npos) << text;
    }
}

TEST(CliText, ReasonsOfFailedExchanges) {
    const struct {
        ReplyVerdict verdict;
        const char* text;
    } rows[] = {
        {{FailureReason::NoReply}, "no reply"},
        {{FailureReason::Exception, 2, 0}, "exception 2 (illegal data address)"},
        {{FailureReason::Exception, 4, 0}, "exception 4 (server device failure)"},
        {{FailureReason::Exception, 0x7F, 0}, "exception 127 (unknown exception)"},
        {{FailureReason::Exception, 0x0B, 0},
         "exception 11 (gateway target device failed to respond)"},
        {{FailureReason::OtherAddress, 0, 7}, "a reply from address 7"},
        {{FailureReason::BadCrc}, "a reply with a bad CRC"},
        {{FailureReason::TooShort}, "a reply cut short"},
        {{FailureReason::Echo}, "only our own request came back (the adapter echoes)"},
        {{FailureReason::Garbage}, "bytes but no valid frame"},
        {{FailureReason::LateReply, 0, 1, 300}, "a late reply, after the 300 ms wait"},
        {{FailureReason::LateReply, 0, 1, 300, true},
         "a late reply, after the 300 ms wait (the gateway adds a delay of its own)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReasonWords(row.verdict), row.text);
    }
}

}  // namespace

// The id a meter's polls are handed on under: stable, and safe as a topic level or a label.
TEST(CliWatch, MeterIdIsTheLineAndAddressOrTheNameReduced) {
    struct Case {
        std::string device;
        std::uint8_t address;
        std::string name;
        bool several;
        std::string id;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", 1, "", false, "ttyUSB0-1"},
        {"/dev/serial/by-id/usb-FTDI_x-if00-port0", 17, "", false,
         "serial_by-id_usb-FTDI_x-if00-port0-17"},
        {"tcp://10.0.0.5:502", 5, "", true, "10_0_0_5_502-5"},
        {"rtu+tcp://gw.local:4001?pause=20", 2, "", false, "gw_local_4001_pause_20-2"},
        {"/dev/ttyUSB0", 1, "feeder 3/west", false, "feeder_3_west"},
        {"/dev/ttyUSB0", 9, "board", true, "board-9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeterId(c.device, c.address, c.name, c.several), c.id) << c.device;
    }
}
