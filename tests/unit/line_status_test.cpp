// SPDX-License-Identifier: GPL-3.0-or-later
// The status strip's logic and texts: lamp, staleness, reasons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/ExchangeObserver.h"
#include "monitor/status/LinkStatus.h"
#include "words/English.h"
#include "words/ReasonWords.h"

namespace {

struct VerdictCase {
    ReplyVerdict verdict;
    const char* shortText;
    const char* advice;  // a part of the full text
};

TEST(VerdictText, EveryReasonInPlainWords) {
    const VerdictCase cases[] = {
        {{FailureReason::NoReply}, "无应答", "请检查接线、子机地址和仪表电源"},
        {{FailureReason::Garbage}, "收到数据，但没有有效的帧", "请检查波特率和校验位"},
        {{FailureReason::TooShort}, "应答不完整", "请检查波特率和校验位"},
        {{FailureReason::BadCrc}, "应答的 CRC 校验错误", "请检查接线"},
        {{FailureReason::OtherAddress, 0, 7}, "收到地址 7 的应答", "请检查子机地址"},
        {{FailureReason::Exception, 2, 0}, "仪表返回异常 2（非法数据地址）", "拒绝"},
        {{FailureReason::Exception, 4, 0}, "仪表返回异常 4（从站设备故障）", "拒绝"},
        {{FailureReason::Exception, 0x55, 0}, "仪表返回异常 85（未知异常）", "拒绝"},
        // A gateway's exceptions: the meter was not reached.
        {{FailureReason::Exception, 10, 0}, "网关返回异常 10（网关路径不可用）", "地址映射"},
        {{FailureReason::Exception, 11, 0},
         "网关返回异常 11（网关目标设备无响应）",
         "网关串口的波特率和校验位"},
        {{FailureReason::Echo}, "只收到本机发出的请求（回波）", "收发切换"},
        {{FailureReason::PortError}, "串行口出错", "请检查转换器；插好后程序会自动重新打开串行口"},
        // A gateway's connection is no adapter.
        {{FailureReason::PortError, 0, 0, 0, true},
         "网关连接中断",
         "请检查网关的电源和网络；连接恢复后程序会自动重新连接"},
        {{FailureReason::LateReply, 0, 1, 300},
         "仪表应答太慢（应答在 300 ms 的等待之后才到）",
         "meterctl diagnose"},
        {{FailureReason::LateReply, 0, 1, 300, true},
         "仪表应答太慢（应答在 300 ms 的等待之后才到；网关本身也会增加延迟）",
         "meterctl diagnose"},
        {{FailureReason::Broadcast}, "广播地址 0 无应答", "0 是广播地址，仪表通常不应答"},
    };
    for (const VerdictCase& c : cases) {
        EXPECT_EQ(FailureShortText(c.verdict), c.shortText);
        const std::string full = FailureText(c.verdict);
        EXPECT_EQ(full.rfind(std::string(c.shortText) + "：", 0), 0u) << full;
        EXPECT_NE(full.find(c.advice), std::string::npos) << full;
    }
    EXPECT_EQ(FailureText({FailureReason::None}), "");
    // meterctl's and the English window's words say the same.
    EXPECT_EQ(ReasonWords({FailureReason::PortError, 0, 0, 0, true}), "gateway connection lost");
    EXPECT_EQ(FailureText({FailureReason::PortError, 0, 0, 0, true}, EnglishText),
              "Gateway connection lost: check the gateway's power and network; once it is back, "
              "the program connects again by itself");
}

TEST(VerdictText, ExchangeVerdict) {
    ExchangeRecord found;
    found.searched = true;
    found.found = 12;
    found.verdict = {FailureReason::None};
    ExchangeRecord crc = found;
    crc.found = -1;
    crc.verdict = {FailureReason::BadCrc};
    ExchangeRecord unsearched;
    unsearched.searched = false;
    unsearched.verdict = {FailureReason::None};
    ExchangeRecord closed = unsearched;
    closed.verdict = {FailureReason::PortError};
    EXPECT_EQ(ExchangeVerdictText(found), "在偏移 12 处找到应答");
    EXPECT_EQ(ExchangeVerdictText(crc), "应答的 CRC 校验错误");
    EXPECT_EQ(ExchangeVerdictText(unsearched), "未检查");
    EXPECT_EQ(ExchangeVerdictText(closed), "串行口出错");
}

enum class Step { Good, Bad, Skipped, Stop, Run, Close, Open, Scan, Probe, Found, EndPass };

struct StatusCase {
    const char* name;
    std::vector<Step> steps;
    Lamp lamp;
    bool stale;
    const char* reason;
};

TEST(LinkStatus, LampStalenessAndReason) {
    using S = Step;
    const StatusCase cases[] = {
        {"stopped at start", {}, Lamp::Off, true, "轮询未运行"},
        {"running, no tick yet", {S::Run}, Lamp::Off, true, "等待应答"},
        {"healthy", {S::Run, S::Good}, Lamp::Good, false, "通讯正常"},
        {"one failure", {S::Run, S::Good, S::Bad}, Lamp::Bad, false, "无应答：请检查"},
        {"two failures", {S::Run, S::Good, S::Bad, S::Bad}, Lamp::Bad, true, "无应答"},
        {"fresh again", {S::Run, S::Bad, S::Bad, S::Good}, Lamp::Good, false, "通讯正常"},
        {"failures apart", {S::Run, S::Bad, S::Good, S::Bad}, Lamp::Bad, false, "无应答"},
        {"stopped while healthy", {S::Run, S::Good, S::Stop}, Lamp::Off, true, "轮询未运行"},
        {"stopped after a failure",
         {S::Run, S::Bad, S::Stop},
         Lamp::Off,
         true,
         "轮询未运行；上次失败：无应答"},
        {"port closed", {S::Run, S::Good, S::Close}, Lamp::Off, true, "串行口未打开"},
        // Running again: the lamp waits for a tick, the boxes for a decoded reply.
        {"restarted", {S::Run, S::Good, S::Stop, S::Run}, Lamp::Off, true, "等待应答"},
        {"restarted, then a failure",
         {S::Run, S::Good, S::Stop, S::Run, S::Bad},
         Lamp::Bad,
         true,
         "无应答"},
        {"reopened", {S::Run, S::Good, S::Close, S::Open, S::Good}, Lamp::Good, false, "通讯正常"},
        // Found only after skipping bytes: amber, with their number.
        {"skipped bytes",
         {S::Run, S::Skipped},
         Lamp::Skipped,
         false,
         "收到测量数据，但找到应答前跳过了 3 个字节"},
        {"clean again", {S::Run, S::Skipped, S::Good}, Lamp::Good, false, "通讯正常"},
        {"scanning", {S::Scan, S::Probe, S::Probe}, Lamp::Off, true, "正在轮询地址"},
        {"a pass over every address unanswered",
         {S::Scan, S::Probe, S::EndPass, S::Probe},
         Lamp::Off,
         true,
         "在 9600 bps、无校验下没有地址应答：请检查接线和仪表电源；仪表若是其他波特率或校验位，"
         "请用“设置 → 寻找仪表”查找，或用“设置 → 仅更改本机串口”换用"},
        // What the scan found stays until polling starts.
        {"found", {S::Scan, S::Probe, S::Found}, Lamp::Off, true, "在地址 17 找到仪表"},
        {"found, then polled", {S::Scan, S::Found, S::Run}, Lamp::Off, true, "等待应答"},
        {"found, polled, stopped",
         {S::Scan, S::Found, S::Run, S::Stop},
         Lamp::Off,
         true,
         "轮询未运行"},
    };
    for (const StatusCase& c : cases) {
        LinkStatus status;
        bool running = false;
        bool open = true;
        bool scanning = false;
        status.SetLine(running, open);
        std::int64_t now = 1000;
        for (Step step : c.steps) {
            switch (step) {
                case Step::Good:
                case Step::Bad:
                    status.PollTick(step == Step::Good, {FailureReason::NoReply}, now += 600);
                    break;
                case Step::Skipped:
                    status.PollTick(true, {FailureReason::None}, now += 600, 3);
                    break;
                case Step::Scan:
                    running = false;
                    scanning = true;
                    status.ScanStarted();
                    break;
                case Step::Probe:
                    status.ProbeTick(5, false);
                    break;
                case Step::EndPass:
                    status.ProbeTick(0, false);
                    break;
                case Step::Found:
                    status.ProbeTick(17, true);
                    scanning = false;
                    break;
                case Step::Stop:
                case Step::Run:
                    running = step == Step::Run;
                    break;
                case Step::Close:
                case Step::Open:
                    open = step == Step::Open;
                    break;
            }
            status.SetLine(running, open, scanning);
        }
        EXPECT_EQ(status.CurrentLamp(), c.lamp) << c.name;
        EXPECT_EQ(status.Stale(), c.stale) << c.name;
        const StripTexts texts = status.Texts(0);
        EXPECT_EQ(texts.reason.rfind(c.reason, 0), 0u) << c.name << ": " << texts.reason;
    }
}

// On a gateway's line the strip and the lamp speak of the gateway, not of a serial port.
TEST(LinkStatus, AGatewaysLineInItsOwnWords) {
    LinkStatus status;
    status.SetNetworkLine(true);
    status.SetLine(false, false);
    EXPECT_EQ(status.Texts(0).reason, "网关未连接");
    EXPECT_EQ(status.Texts(0).lampTip, "没有轮询：轮询未运行或网关未连接");
    status.SetLine(true, true);
    status.PollTick(false, {FailureReason::PortError, 0, 0, 0, true}, 1000);
    EXPECT_EQ(status.Texts(0).reason,
              "网关连接中断：请检查网关的电源和网络；连接恢复后程序会自动重新连接");
    status.SetLine(true, false);
    EXPECT_EQ(status.Texts(0).reason,
              "网关未连接；上次失败：网关连接中断：请检查网关的电源和网络；"
              "连接恢复后程序会自动重新连接");
    status.SetNetworkLine(false);
    EXPECT_EQ(status.Texts(0).lampTip, "没有轮询：轮询未运行或串行口未打开");
}

// A meter silent for 5 polls in a row is more likely at another address or line setting
// than briefly away: the advice names the line in use and 寻找仪表. Rows: the line, the
// failures in a row, what the strip says then.
TEST(LinkStatus, SilentPollsPointToTheSearch) {
    const ReplyVerdict silence{FailureReason::NoReply};
    const ReplyVerdict gatewaySilence{FailureReason::Exception, 11, 0};
    const ReplyVerdict garbage{FailureReason::Garbage};
    const struct {
        const char* name;
        bool network;
        ReplyVerdict verdict;
        int failures;
        const char* reason;
    } cases[] = {
        {"four silent polls", false, silence, 4, "无应答：请检查接线、子机地址和仪表电源"},
        {"five", false, silence, 5,
         "连续 5 次轮询无应答（本机 19200 bps、偶校验）：请检查接线、子机地址和仪表电源；"
         "仪表若是其他地址、波特率或校验位，请用“设置 → 寻找仪表”查找"},
        {"seven: the count goes on", false, silence, 7, "连续 7 次轮询无应答（本机 19200 bps"},
        // Bytes came: the line's words for them say more than a count would.
        {"five garbled", false, garbage, 5, "收到数据，但没有有效的帧：请检查波特率和校验位"},
        // Only the silent ones count: four of them after garbled bytes are four.
        {"garbled, then four silent", false, silence, -4, "无应答：请检查接线"},
        {"a gateway's exception 11, four times", true, gatewaySilence, 4, "网关返回异常 11"},
        {"a gateway's exception 11, five times", true, gatewaySilence, 5,
         "经网关连续 5 次轮询无应答（网关串口 19200 bps、偶校验）：请检查接线、子机地址、"
         "仪表电源和网关串口的设置；仪表若是其他地址，请用“设置 → 寻找仪表”查找"},
    };
    for (const auto& c : cases) {
        LinkStatus status;
        status.SetNetworkLine(c.network);
        status.SetLineSettings(19200, 2);
        status.SetLine(true, true);
        status.PollTick(true, {FailureReason::None}, 500);
        if (c.failures < 0) {
            status.PollTick(false, garbage, 900);
        }
        for (int i = 0; i < std::abs(c.failures); ++i) {
            status.PollTick(false, c.verdict, 1000 + i);
        }
        const std::string reason = status.Texts(0).reason;
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.name << ": " << reason;
        // A reply ends the advice at once.
        status.PollTick(true, {FailureReason::None}, 2000);
        EXPECT_EQ(status.Texts(0).reason, "通讯正常") << c.name;
        EXPECT_EQ(status.CurrentLamp(), Lamp::Good) << c.name;
    }
}

// Through a gateway 轮询地址 cannot outwait a slow gateway: the strip says so while it runs,
// and points to 寻找仪表.
TEST(LinkStatus, AGatewaysScanPointsToTheSearch) {
    for (const bool network : {false, true}) {
        LinkStatus status;
        status.SetNetworkLine(network);
        status.SetLine(false, true, true);
        status.ScanStarted();
        status.ProbeTick(1, false);
        const std::string reason = status.Texts(0).reason;
        if (network) {
            EXPECT_EQ(reason,
                      "正在轮询地址（网关）：网关的应答比轮询地址的等待慢时找不到仪表，"
                      "请用“设置 → 寻找仪表”查找");
        } else {
            EXPECT_EQ(reason, "正在轮询地址，查找仪表");
        }
    }
}

TEST(LinkStatus, CountersAndLastReplyTime) {
    LinkStatus status;
    status.SetLine(true, true);
    StripTexts texts = status.Texts(0);
    // Nothing counted yet is a count of 0, never a placeholder.
    EXPECT_EQ(texts.ticks, "轮询次数：0");
    EXPECT_EQ(texts.failed, "失败：0");
    EXPECT_EQ(texts.share, "失败率：0.0%");
    EXPECT_EQ(texts.probes, "");
    EXPECT_EQ(texts.lastReply, "最后应答：无");
    status.PollTick(true, {FailureReason::None}, 1718114585123);
    status.PollTick(false, {FailureReason::Echo}, 1718114586000);
    status.PollTick(true, {FailureReason::None}, 1718114585123);
    status.PollTick(false, {FailureReason::Echo}, 1718114586000);
    texts = status.Texts(8 * 3600);
    EXPECT_EQ(texts.ticks, "轮询次数：4");
    EXPECT_EQ(texts.failed, "失败：2");
    EXPECT_EQ(texts.share, "失败率：50.0%");
    // The time of the last decoded reply, not of the last tick.
    EXPECT_EQ(texts.lastReply, "最后应答：22:03:05.123");
    EXPECT_EQ(status.LastDecodedMs(), 1718114585123);
    EXPECT_EQ(texts.reason.rfind("只收到本机发出的请求（回波）", 0), 0u);
}

// Polls, failed polls and probes each count on their own; the share has one decimal and
// rounds; a reset starts all three again, a new scan its probes.
TEST(LinkStatus, OwnCountsOfPollsAndProbes) {
    LinkStatus status;
    status.SetLine(true, true);
    for (int i = 0; i < 96; ++i) {
        status.PollTick(i % 7 != 0, {FailureReason::NoReply}, 1000 + i);
    }
    status.ScanStarted();
    for (int address = 1; address <= 20; ++address) {
        status.ProbeTick(address, false);
    }
    StripTexts texts = status.Texts(0);
    EXPECT_EQ(texts.ticks, "轮询次数：96");
    EXPECT_EQ(texts.failed, "失败：14");
    EXPECT_EQ(texts.share, "失败率：14.6%");
    EXPECT_EQ(texts.probes, "已搜索 20 个地址");
    status.ScanStarted();
    status.ProbeTick(1, false);
    EXPECT_EQ(status.Texts(0).probes, "已搜索 1 个地址");
    EXPECT_EQ(status.Polls(), 96);
    status.ResetCounts();
    texts = status.Texts(0);
    EXPECT_EQ(texts.ticks, "轮询次数：0");
    EXPECT_EQ(texts.failed, "失败：0");
    EXPECT_EQ(texts.share, "失败率：0.0%");
    EXPECT_EQ(texts.probes, "");
    status.PollTick(false, {FailureReason::NoReply}, 5000);
    status.PollTick(true, {FailureReason::None}, 5600);
    status.PollTick(true, {FailureReason::None}, 6200);
    EXPECT_EQ(status.Texts(0).share, "失败率：33.3%");
    // The lamp's tip says what the reason line says.
    status.PollTick(true, {FailureReason::None}, 6800, 8);
    EXPECT_EQ(status.Texts(0).lampTip, status.Texts(0).reason);
    EXPECT_NE(status.Texts(0).lampTip.find("8 个字节"), std::string::npos);
}

}  // namespace
