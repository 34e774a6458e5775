// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the simulated meter refuses or forgets on purpose, by register, and metersim's
// names for them.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/MeterModel.h"
#include "sim/WriteFaults.h"
#include "tests/support/FrameBytes.h"

namespace {

// The settings a write can change, as the meter holds them once a reply is out.
struct Settings {
    std::uint8_t address = 1;
    int baud = 9600;
    std::uint8_t wiring = 0;
    std::uint16_t pt = 1;
    std::uint16_t ct = 1;
    std::uint32_t activeWh = 152340;
};

Settings SettingsOf(const MeterModel& meter) {
    return {meter.Identity().address, meter.Identity().baud, meter.Wiring(), meter.Pt(), meter.Ct(),
            meter.Energy(0)};
}

Bytes ExceptionReply(const Bytes& request, std::uint8_t code) {
    return WithCrc({request[0], static_cast<std::uint8_t>(request[1] | 0x80), code});
}

// The confirmation of a two-register write: its first six bytes.
Bytes Confirmation(const Bytes& request) {
    return WithCrc(Bytes(request.begin(), request.begin() + 6));
}

TEST(SimWriteFaults, RefusedWritesGetException4ForgottenOnesKeepTheOldValue) {
    const Bytes pt = WriteTwo(1, 0x000E, 100, 0);
    const Bytes ct = WriteTwo(1, 0x0012, 5, 0);
    const Bytes wiring = WriteOne(1, 0x0002, 3);
    const Bytes badWiring = WriteOne(1, 0x0002, 6);
    const Bytes address = WriteOne(1, 0x0000, 5);
    const Bytes baud = WriteOne(1, 0x0008, 4);
    const Bytes guard = WriteOne(1, 0x0004, 1);
    const Bytes clear = WriteOne(1, 0x001A, 0);
    const Bytes poll = ReadRequest(1, 0x0300, 19);

    Settings written;
    written.pt = 100;
    Settings rewired;
    rewired.wiring = 3;
    const struct {
        const char* what;
        std::vector<const char*> faults;
        std::vector<Bytes> requests;  // the last one's reply is compared
        std::optional<Bytes> reply;   // nullopt: the read reply of a poll
        Settings after;
    } rows[] = {
        {"PT refused", {"refuse:0x0E"}, {pt}, ExceptionReply(pt, 4), {}},
        {"PT's high word refused", {"refuse:15"}, {pt}, ExceptionReply(pt, 4), {}},
        {"CT beside a refused PT", {"refuse:0x0E"}, {ct}, Confirmation(ct), {1, 9600, 0, 1, 5}},
        {"wiring refused", {"refuse:2"}, {wiring}, ExceptionReply(wiring, 4), {}},
        {"refused before it is checked",
         {"refuse:2"},
         {badWiring},
         ExceptionReply(badWiring, 4),
         {}},
        {"address refused", {"refuse:0"}, {address}, ExceptionReply(address, 4), {}},
        {"reads go on", {"refuse:0x0E", "refuse:2"}, {poll}, std::nullopt, {}},
        {"refusing wins", {"forget:2", "refuse:2"}, {wiring}, ExceptionReply(wiring, 4), {}},
        {"wiring forgotten", {"forget:2"}, {wiring}, wiring, {}},
        {"PT forgotten", {"forget:0x000e"}, {pt}, Confirmation(pt), {}},
        {"address forgotten", {"forget:0"}, {address}, address, {}},
        {"baud forgotten", {"forget:8"}, {baud}, baud, {}},
        {"energy clear forgotten", {"forget:0x1A"}, {guard, clear}, clear, {}},
        {"forgotten but still checked",
         {"forget:2"},
         {badWiring},
         ExceptionReply(badWiring, 3),
         {}},
        {"PT beside a forgotten CT", {"forget:0x12"}, {pt}, Confirmation(pt), written},
        {"the read-back address is not the write's", {"forget:0x0300"}, {wiring}, wiring, rewired},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteFaults faults;
        for (const char* fault : row.faults) {
            ASSERT_EQ(AddWriteFault(fault, &faults), FaultName::Added) << fault;
        }
        MeterModel meter;
        meter.SetWriteFaults(faults);
        std::optional<Bytes> reply;
        for (const Bytes& request : row.requests) {
            reply = meter.Handle(request.data(), request.size());
            meter.CommitPending();
        }
        ASSERT_TRUE(reply);
        if (row.reply) {
            EXPECT_EQ(FormatHex(*reply), FormatHex(*row.reply));
        } else {
            EXPECT_EQ((*reply)[1], 3);
            EXPECT_EQ(reply->size(), 43u);
        }
        const Settings now = SettingsOf(meter);
        EXPECT_EQ(now.address, row.after.address);
        EXPECT_EQ(now.baud, row.after.baud);
        EXPECT_EQ(now.wiring, row.after.wiring);
        EXPECT_EQ(now.pt, row.after.pt);
        EXPECT_EQ(now.ct, row.after.ct);
        EXPECT_EQ(now.activeWh, row.after.activeWh);
        // Still at its old address: it answers there.
        EXPECT_TRUE(meter.Handle(poll.data(), poll.size()));
    }
}

TEST(SimWriteFaults, ClearingTheFaultsLetsWritesThrough) {
    MeterModel meter;
    WriteFaults faults;
    ASSERT_EQ(AddWriteFault("refuse:0x0E", &faults), FaultName::Added);
    meter.SetWriteFaults(faults);
    const Bytes pt = WriteTwo(1, 0x000E, 100, 0);
    EXPECT_EQ(meter.Handle(pt.data(), pt.size()), ExceptionReply(pt, 4));
    meter.SetWriteFaults({});
    EXPECT_EQ(meter.Handle(pt.data(), pt.size()), Confirmation(pt));
    EXPECT_EQ(meter.Pt(), 100);
}

TEST(SimWriteFaults, NamesTakeARegisterInDecimalOrHex) {
    const struct {
        const char* name;
        FaultName result;
        std::vector<std::uint16_t> refused;
        std::vector<std::uint16_t> forgotten;
    } rows[] = {
        {"refuse:14", FaultName::Added, {14}, {}},
        {"refuse:0x0E", FaultName::Added, {14}, {}},
        {"forget:0X0e", FaultName::Added, {}, {14}},
        {"refuse:0", FaultName::Added, {0}, {}},
        {"refuse:65535", FaultName::Added, {65535}, {}},
        {"forget:0xFFFF", FaultName::Added, {}, {65535}},
        {"refuse:", FaultName::Bad, {}, {}},
        {"refuse:65536", FaultName::Bad, {}, {}},
        {"refuse:0x10000", FaultName::Bad, {}, {}},
        {"refuse:0x", FaultName::Bad, {}, {}},
        {"refuse:-1", FaultName::Bad, {}, {}},
        {"refuse:+1", FaultName::Bad, {}, {}},
        {"refuse:1a", FaultName::Bad, {}, {}},
        {"forget:0x1g", FaultName::Bad, {}, {}},
        {"forget: 1", FaultName::Bad, {}, {}},
        {"refuse", FaultName::NotThis, {}, {}},
        {"refuses:1", FaultName::NotThis, {}, {}},
        {"silence", FaultName::NotThis, {}, {}},
        {"ctreversed:A", FaultName::NotThis, {}, {}},
    };
    for (const auto& row : rows) {
        WriteFaults faults;
        EXPECT_EQ(AddWriteFault(row.name, &faults), row.result) << row.name;
        EXPECT_EQ(faults.refused, row.refused) << row.name;
        EXPECT_EQ(faults.forgotten, row.forgotten) << row.name;
        EXPECT_EQ(faults.Any(), row.result == FaultName::Added) << row.name;
    }
    // Several add up.
    WriteFaults faults;
    AddWriteFault("refuse:2", &faults);
    AddWriteFault("refuse:0x0E", &faults);
    AddWriteFault("forget:0x12", &faults);
    EXPECT_EQ(faults.refused, (std::vector<std::uint16_t>{2, 14}));
    EXPECT_EQ(faults.forgotten, (std::vector<std::uint16_t>{18}));
}

}  // namespace
