// SPDX-License-Identifier: GPL-3.0-or-later
// The words library's tables, read as meterctl reads them: no application object, no display.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/sinks/MetricsBoard.h"
#include "meter/WiringCheck.h"
#include "words/English.h"
#include "words/FrameWords.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"
#include "words/WiringWords.h"

namespace {

// Whether a UTF-8 text holds a CJK character, CJK punctuation or a fullwidth form.
bool HasChinese(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
            (c >= 0x3000 && c <= 0x303F)) {
            return true;
        }
        i += static_cast<std::size_t>(length);
    }
    return false;
}

// A Chinese source text with its English translation, neither empty.
void ExpectBothLanguages(const std::string& chinese, const std::string& english,
                         const std::string& what) {
    EXPECT_TRUE(HasChinese(chinese)) << what << ": " << chinese;
    EXPECT_FALSE(english.empty()) << what;
    EXPECT_FALSE(HasChinese(english)) << what << ": " << english;
}

// A row's text with the numbers its format takes.
ReplyVerdict VerdictOf(FailureReason reason) {
    return {reason, 2, 7, 300, false};
}

cli::WatchPoll FailedFor(FailureReason reason) {
    cli::WatchPoll poll;
    poll.reasonKey = ReasonKey(reason);
    poll.reason = ReasonWords(VerdictOf(reason));
    return poll;
}

// The page's sample lines, "name{labels}" to the value as written.
std::map<std::string, std::string> Samples(const std::string& page) {
    std::map<std::string, std::string> samples;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t end = page.find('\n', at);
        const std::string line = page.substr(at, end - at);
        at = end == std::string::npos ? page.size() : end + 1;
        if (!line.empty() && line[0] != '#') {
            const std::size_t space = line.rfind(' ');
            samples[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    return samples;
}

std::string FailureSample(const std::string& key) {
    return "metermonitor_poll_failures_total{meter=\"m\",reason=\"" + key + "\"}";
}

}  // namespace

// The keys the records carry (CSV, JSONL, MQTT, Prometheus) stay as they are; a new reason's
// key is written as these are.
TEST(ReasonTable, KeysRoundTripAreUniqueAndStay) {
    const std::map<FailureReason, std::string> carried = {
        {FailureReason::None, ""},
        {FailureReason::PortError, "port_error"},
        {FailureReason::Exception, "exception"},
        {FailureReason::LateReply, "late_reply"},
        {FailureReason::OtherAddress, "other_address"},
        {FailureReason::BadCrc, "bad_crc"},
        {FailureReason::TooShort, "too_short"},
        {FailureReason::Echo, "echo"},
        {FailureReason::Garbage, "garbage"},
        {FailureReason::BadFrame, "bad_frame"},
        {FailureReason::Broadcast, "broadcast"},
        {FailureReason::NoReply, "no_reply"},
    };
    ASSERT_EQ(ReasonRows().size(), kFailureReasonCount);
    std::set<std::string> keys;
    for (const ReasonRow& row : ReasonRows()) {
        const std::string key = ReasonKey(row.reason);
        EXPECT_EQ(key, row.key);
        EXPECT_TRUE(keys.insert(key).second) << "two reasons with the key " << key;
        if (const auto kept = carried.find(row.reason); kept != carried.end()) {
            EXPECT_EQ(key, kept->second);
        }
        if (row.reason == FailureReason::None) {
            EXPECT_EQ(ReasonOfKey(key), std::nullopt);
            continue;
        }
        EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos) << key;
        EXPECT_EQ(ReasonOfKey(key), std::optional(row.reason)) << key;
    }
    EXPECT_EQ(ReasonOfKey("No_Reply"), std::nullopt);
    EXPECT_EQ(ReasonOfKey("not_read"), std::nullopt);
}

TEST(ReasonTable, EveryReasonHasItsWordsInBothLanguages) {
    for (const ReasonRow& row : ReasonRows()) {
        const std::string key = row.key;
        const ReplyVerdict verdict = VerdictOf(row.reason);
        ExpectBothLanguages(ReasonText(verdict), ReasonText(verdict, EnglishText), key);
        ExpectBothLanguages(row.text, EnglishText(row.text), key);
        EXPECT_FALSE(HasChinese(ReasonWords(verdict))) << key;
        if (row.gateway != nullptr) {
            ExpectBothLanguages(row.gateway, EnglishText(row.gateway), key + " through a gateway");
        }
        if (row.reason == FailureReason::None) {
            EXPECT_EQ(FailureText(verdict), "");
            continue;
        }
        ExpectBothLanguages(row.advice, EnglishText(row.advice), key + "'s advice");
        ExpectBothLanguages(FailureText(verdict), FailureText(verdict, EnglishText), key);
    }
    for (int code = 0; code <= 0xFF; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        ExpectBothLanguages(ExceptionText(c), ExceptionText(c, EnglishText),
                            "exception " + std::to_string(code));
        const ReplyVerdict verdict{FailureReason::Exception, c};
        ExpectBothLanguages(FailureText(verdict), FailureText(verdict, EnglishText),
                            "exception " + std::to_string(code));
        EXPECT_EQ(GatewayAdviceWords(c).empty(), !IsGatewayException(c)) << code;
    }
}

// Every reason a watch poll can fail for has its series from the first poll on, and a failed
// poll counts under its key; a broadcast is never polled.
TEST(ReasonTable, EveryReasonAWatchPollCanFailForHasItsPrometheusLabel) {
    cli::MetricsBoard board;
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1741352709));
    cli::WatchPoll first = FailedFor(FailureReason::NoReply);
    board.Record(cli::WatchEvent{"m", 1, when, "", &first});
    std::map<std::string, std::string> samples = Samples(cli::ExpositionText(board.Meters()));
    for (const ReasonRow& row : ReasonRows()) {
        const bool polled =
            row.reason != FailureReason::None && row.reason != FailureReason::Broadcast;
        EXPECT_EQ(samples.count(FailureSample(row.key)), polled ? 1U : 0U) << row.key;
        if (polled && row.reason != FailureReason::NoReply) {
            EXPECT_EQ(samples[FailureSample(row.key)], "0") << row.key;
            const cli::WatchPoll poll = FailedFor(row.reason);
            board.Record(cli::WatchEvent{"m", 1, when, "", &poll});
        }
    }
    samples = Samples(cli::ExpositionText(board.Meters()));
    for (const ReasonRow& row : ReasonRows()) {
        if (row.reason != FailureReason::None && row.reason != FailureReason::Broadcast) {
            EXPECT_EQ(samples[FailureSample(row.key)], "1") << row.key;
        }
    }
}

TEST(WordsTables, EveryKindHasItsWordsInBothLanguages) {
    using namespace meter;
    std::set<std::string> keys;
    const auto keyed = [&keys](const std::string& table, const char* key) {
        EXPECT_NE(std::string(key), "") << table;
        EXPECT_TRUE(keys.insert(table + "/" + key).second) << table << " " << key;
    };
    for (std::size_t i = 0; i < kVerdictCount; ++i) {
        ExpectBothLanguages(VerdictText(Verdict(i)), VerdictText(Verdict(i), EnglishText),
                            KeyOf(Verdict(i)));
        keyed("verdict", KeyOf(Verdict(i)));
    }
    for (std::size_t i = 0; i < kWiringCheckCount; ++i) {
        ExpectBothLanguages(CheckText(WiringCheck(i)), CheckText(WiringCheck(i), EnglishText),
                            KeyOf(WiringCheck(i)));
        keyed("check", KeyOf(WiringCheck(i)));
    }
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        ExpectBothLanguages(FigureText(Figure(i)), FigureText(Figure(i), EnglishText),
                            KeyOf(Figure(i)));
        keyed("figure", KeyOf(Figure(i)));
    }
    for (std::size_t s = 0; s < kSubjectCount; ++s) {
        keyed("subject", KeyOf(Subject(s)));
        EXPECT_EQ(SubjectText(Subject(s)).empty(), false);
        for (std::size_t a = 1; a < kAdviceCount; ++a) {
            const std::string what = std::string(KeyOf(Advice(a))) + " " + KeyOf(Subject(s));
            ExpectBothLanguages(AdviceText(Advice(a), Subject(s)),
                                AdviceText(Advice(a), Subject(s), EnglishText), what);
        }
    }
    for (std::size_t a = 0; a < kAdviceCount; ++a) {
        keyed("advice", KeyOf(Advice(a)));
    }
    EXPECT_EQ(AdviceText(Advice::None, Subject::A), "");
    for (std::size_t kind = 1; kind < kFrameKindCount; ++kind) {
        FrameSummary summary;
        summary.kind = FrameKind(kind);
        ExpectBothLanguages(FrameSummaryText(summary), FrameSummaryWords(summary),
                            "frame kind " + std::to_string(kind));
    }
    for (int kind = 0; kind <= static_cast<int>(PortErrorKind::Other); ++kind) {
        const PortError error{PortErrorKind(kind), "/dev/ttyUSB0", 0, "9600,N,8,2"};
        ExpectBothLanguages(PortErrorText(error), PortErrorText(error, EnglishText),
                            "port error " + std::to_string(kind));
        EXPECT_FALSE(HasChinese(PortErrorWords(error))) << kind;
    }
}

// A finding's figures in SI units at the prefix their size calls for: a large or negative
// power is no string of digits in W, a small one keeps its decimals.
TEST(WiringWords, FiguresTakeThePrefixOfTheirSize) {
    using meter::Figure;
    const struct {
        Figure figure;
        double value;
        const char* text;
    } rows[] = {
        {Figure::LoadWatts, 744.0, "744 W"},         {Figure::LoadWatts, 16132800.0, "16.133 MW"},
        {Figure::ActivePower, 1920.0, "1.920 kW"},   {Figure::ActivePower, -4334400.0, "-4.334 MW"},
        {Figure::ActivePower, -999.0, "-999.0 W"},   {Figure::PrimaryVolts, 577.8, "577.8 V"},
        {Figure::PrimaryVolts, 10392.0, "10.39 kV"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MeasuredText(row.figure, row.value), row.text) << row.value;
    }
    meter::WiringFinding finding{};
    finding.figure = Figure::ActivePower;
    finding.low = -2000.0;
    finding.high = 5000.0;
    EXPECT_EQ(LimitText(finding), "-2.000 .. 5.000 kW");
}
