// SPDX-License-Identifier: GPL-3.0-or-later
// The lines the window makes of its writes (whether the meter confirmed, as the exchange
// tells) and the rows of the 调试记录 view (what was asked, the confirmation, before and
// after with the follow-up joined, newest first).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/journal/WindowWrite.h"
#include "words/JournalRows.h"

namespace {

// ---- The window's write lines ----------------------------------------------------------

const std::vector<std::uint8_t> kWrite = {0x07, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE9, 0x9E};

struct LineCase {
    const char* name;
    bool search;
    bool collect;
    std::int16_t found;
    std::int16_t count;
    ReplyVerdict verdict;
    std::vector<std::uint8_t> head;
    bool confirmed;
    const char* reason;
    int exceptionCode;
};

class WindowWriteLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WindowWriteLineTest, ConfirmationAsTheExchangeTells) {
    const LineCase& c = GetParam();
    ExchangeRequest request{kWrite, {}};
    request.options.search = c.search;
    request.options.collect = c.collect;
    ExchangeReport report;
    report.collected = c.collect;
    report.result.found = c.found;
    report.result.count = c.count;
    report.result.verdict = c.verdict;
    std::copy(c.head.begin(), c.head.end(), report.head.begin());
    const JournalWrite line =
        WindowWriteLine({journal_kind::kAccuracy, {"0.2", false}, 0, 0}, request, report);
    EXPECT_EQ(line.confirmed, c.confirmed);
    EXPECT_EQ(line.reason, c.reason);
    EXPECT_EQ(line.exceptionCode, c.exceptionCode);
    EXPECT_EQ(line.address, 7);
    EXPECT_EQ(line.frame, kWrite);
    EXPECT_EQ(line.kind, "accuracy");
    EXPECT_EQ(line.value.text, "0.2");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowWriteLineTest,
    ::testing::Values(
        LineCase{"searched_found", true, true, 0, 8, {FailureReason::None}, {}, true, "", 0},
        LineCase{"searched_silent",
                 true,
                 true,
                 -1,
                 0,
                 {FailureReason::NoReply},
                 {},
                 false,
                 "no_reply",
                 0},
        LineCase{"searched_refused",
                 true,
                 true,
                 -1,
                 5,
                 {FailureReason::Exception, 2},
                 {},
                 false,
                 "exception",
                 2},
        LineCase{
            "not_collected", false, false, -1, 0, {FailureReason::None}, {}, false, "not_read", 0},
        LineCase{"counted_echo", false, true, -1, 8, {FailureReason::None}, kWrite, true, "", 0},
        LineCase{"counted_other_bytes",
                 false,
                 true,
                 -1,
                 5,
                 {FailureReason::None},
                 {0x07, 0x86, 0x02, 0x00, 0x00},
                 false,
                 "not_checked",
                 0},
        LineCase{
            "counted_nothing", false, true, -1, 0, {FailureReason::None}, {}, false, "no_reply", 0},
        LineCase{"port_error",
                 false,
                 false,
                 -1,
                 0,
                 {FailureReason::PortError},
                 {},
                 false,
                 "port_error",
                 0}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The view's rows -------------------------------------------------------------------

using Settings = std::vector<std::pair<std::string, std::string>>;

Settings Block(const char* pt, const char* parity = "none", const char* wiring = "0") {
    return {{"address", "1"},  {"wiring", wiring}, {"pt", pt},        {"ct", "1"},
            {"accuracy", "0"}, {"baud", "9600"},   {"parity", parity}};
}

JournalEntry Write(const char* id, const char* kind, const char* value, Settings before,
                   Settings after = {}) {
    JournalEntry e;
    e.id = id;
    e.time = "2024-05-01T14:03:27.125+08:00";
    e.program = "metermonitor";
    e.port = "/dev/ttyUSB0";
    e.line = "9600,N,8,2";
    e.address = 1;
    e.kind = kind;
    e.value = value;
    e.confirmed = true;
    e.before = std::move(before);
    e.after = std::move(after);
    return e;
}

JournalEntry FollowUp(const char* follows, Settings after) {
    JournalEntry e;
    e.followUp = true;
    e.id = std::string(follows) + "-after";
    e.follows = follows;
    e.time = "2024-05-01T14:03:28.000+08:00";
    e.confirmed = !after.empty();
    e.after = std::move(after);
    return e;
}

TEST(JournalRows, NewestFirstWithTheFollowUpJoined) {
    JournalContents contents;
    contents.entries = {Write("w1", "pt", "100", Block("1")),
                        Write("w2", "wiring", "5", Block("1")), FollowUp("w1", Block("100")),
                        FollowUp("w2", {})};
    const JournalTable table = JournalTableOf(contents);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.leftOut, 0);
    EXPECT_EQ(table.rows[0].id, "w2");
    EXPECT_EQ(table.rows[0].asked, "接线方式 3相4线(平衡)");
    EXPECT_EQ(table.rows[0].change, "未经轮询确认");
    EXPECT_EQ(table.rows[1].asked, "PT 变比 100");
    EXPECT_EQ(table.rows[1].change, "PT 1 → 100");
    EXPECT_EQ(table.rows[1].time, "2024-05-01 14:03:27");
    EXPECT_EQ(table.rows[1].port, "/dev/ttyUSB0  9600,N,8,2");
    EXPECT_NE(table.rows[1].detail.find("之后（2024-05-01 14:03:28 的轮询）"), std::string::npos);
}

TEST(JournalRows, TheTextsOfEachKindOfRow) {
    struct Case {
        const char* name;
        JournalEntry entry;
        const char* asked;
        const char* confirmed;
        const char* change;
    };
    JournalEntry refused = Write("r", "ct", "5", Block("1"), Block("1"));
    refused.confirmed = false;
    refused.reason = "exception";
    refused.exceptionCode = 2;
    JournalEntry late = Write("l", "parity", "even", Block("1"), Block("1", "even"));
    late.confirmed = false;
    late.reason = "late_reply";
    JournalEntry step = Write("s", "factory-init", "", Block("1"), Block("1", "none", "3"));
    step.step = 2;
    step.steps = 9;
    step.confirmed = false;
    step.reason = "not_read";
    JournalEntry cleared = Write("c", "clear-energy", "", Block("1"), Block("1"));
    cleared.step = 4;
    cleared.steps = 4;
    cleared.confirmed = false;
    cleared.reason = "not_checked";
    JournalEntry unknownBefore = Write("u", "accuracy", "0.2", {}, Block("1"));
    unknownBefore.after[4].second = "1";
    JournalEntry meterctl = Write("m", "baud", "19200", Block("1"));
    meterctl.program = "meterctl";
    // meterctl was killed with the frame out: an intent line no write ended.
    JournalEntry intent = Write("i", "pt", "100", Block("1"));
    intent.program = "meterctl";
    intent.intent = true;
    intent.confirmed = false;
    const std::vector<Case> cases = {
        {"refused", refused, "CT 变比 5", "仪表返回异常 2（非法数据地址）", "CT 1 → 1"},
        {"late", late, "校验位 偶校验", "应答来得太迟", "校验位 无校验 → 偶校验"},
        {"sequence step", step, "出厂初始化（第 2/9 步）", "未读取应答",
         "接线方式 3相4线(非平衡) → 3相3线(平衡)"},
        {"sequence, nothing changed", cleared, "电能清零（第 4/4 步）", "收到应答，未核对",
         "设置无变化"},
        {"before unknown", unknownBefore, "精度 0.2级", "已确认", "精度 ？ → 0.2级"},
        {"meterctl without after", meterctl, "波特率 19200", "已确认", "之后未读到设置"},
        {"sent, result unknown", intent, "PT 变比 100", "已发送，结果未知", "未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalContents contents;
        contents.entries = {c.entry};
        const JournalTable table = JournalTableOf(contents);
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.rows[0].asked, c.asked);
        EXPECT_EQ(table.rows[0].confirmed, c.confirmed);
        EXPECT_EQ(table.rows[0].change, c.change);
        EXPECT_EQ(table.rows[0].answer == JournalRow::Answer::Confirmed, c.entry.confirmed);
    }
}

TEST(JournalRows, FollowUpsOfNoWriteInTheFileAreLeftOut) {
    JournalContents contents;
    contents.unreadable = 2;
    contents.entries = {FollowUp("gone", Block("1")), Write("w", "pt", "100", Block("1")),
                        FollowUp("w", Block("100")), FollowUp("w", Block("200"))};
    const JournalTable table = JournalTableOf(contents);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].change, "PT 1 → 100");
    EXPECT_EQ(table.leftOut, 4);
}

}  // namespace
