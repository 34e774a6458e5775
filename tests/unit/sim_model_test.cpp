// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "link/ModbusFrames.h"
#include "sim/MeterModel.h"
#include "sim/ThreePhase.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// Drives the simulated meter with raw Modbus RTU frames and checks its replies, registers and
// settings. Ask only hands over a frame, so a change of address, baud rate or parity stays
// pending; Exchange also commits it. Tests of the state between reply and commit must therefore
// use Ask. DataWord and the unit functions turn reply words back into physical values. A meter
// built without arguments answers at address 1 with 9600 baud and no parity, which the literal
// requests rely on.
std::optional<Bytes> Ask(MeterModel& meter, const Bytes& request) {
    return meter.Handle(request.data(), request.size());
}

// What the meter says, the way the line sends it: the reply, then the new settings.
std::optional<Bytes> Exchange(MeterModel& meter, const Bytes& request) {
    auto reply = Ask(meter, request);
    // The commit must follow the reply, or a change of address would be confirmed from the new
    // address. It also runs when the meter stayed silent, so a change staged by mistake would
    // show.
    meter.CommitPending();
    return reply;
}

std::uint16_t DataWord(const Bytes& reply, int n) {
    // Data begins after three header bytes, high byte first: word 28 is in bytes 59 and 60. The
    // index isn't checked, so the reply must be long enough.
    return static_cast<std::uint16_t>((reply[3 + 2 * n] << 8) | reply[4 + 2 * n]);
}

// The program's display formulas with PT = CT = 1 and a power multiplier of 4.
double Volts(std::uint16_t r) {
    // One count is 0.01 V: 23000 reads as 230 V.
    return r / 100.0;
}
double Amps(std::uint16_t r) {
    return r / 10000.0;
}
double Watts(std::uint16_t r) {
    // Active and reactive power are signed, with 0.4 W to a count: 0xFFFF is -0.4 W, not 26214 W.
    return static_cast<std::int16_t>(r) * 4.0 / 10.0;
}
double VoltAmps(std::uint16_t r) {
    // Apparent power is unsigned and has a finer step than active power, 0.2 VA.
    return r / 5.0;
}
double Factor(std::uint16_t r) {
    // The sign is kept: 9500 is 0.95.
    return static_cast<std::int16_t>(r) / 10000.0;
}
double Hertz(std::uint16_t r) {
    // 50 Hz corresponds to a register value of about 46811.
    return r * 0.00106813;
}

TEST(SimModel, BothReadBlocksAreFoundAndCarryTheModelsRegisters) {
    struct Block {
        std::uint16_t start;
        std::uint16_t count;
    };
    // The two full blocks come first, then reads that begin or end inside one. The last, 8
    // registers from 0x0021, ends exactly at the end of the 41-register block.
    for (const Block block : {Block{0x0000, 41}, Block{0x0300, 19}, Block{0x030A, 1},
                              Block{0x0300, 1}, Block{0x0021, 8}}) {
        MeterModel meter({7, 9600, 0});
        meter.Advance(12.5);
        const auto reply = Ask(meter, ReadRequest(7, block.start, block.count));
        ASSERT_TRUE(reply) << block.start;
        const auto length = ReadReplyLength(block.count);
        ASSERT_EQ(reply->size(), static_cast<std::size_t>(length));
        EXPECT_EQ(FindResponse(reply->data(), length, 3, 7, length), 0) << block.start;
        // The byte count is a single byte: 41 registers give 82.
        EXPECT_EQ((*reply)[2], 2 * block.count);
        for (int n = 0; n < block.count; ++n) {
            EXPECT_EQ(DataWord(*reply, n),
                      meter.Register(static_cast<std::uint16_t>(block.start + n)))
                << block.start << "+" << n;
        }
    }
}

TEST(SimModel, SystemBlockHoldsTheFieldsThePollReads) {
    MeterModel meter({9, 19200, 1});
    const auto reply = Ask(meter, ReadRequest(9, 0x0300, 19));
    ASSERT_TRUE(reply);
    // Register 0x0300 + n is at data[2n] and data[2n + 1], high byte first. data[7] is thus the
    // low byte of 0x0303, and bytes 14 and 15 make up 0x0307.
    const std::uint8_t* data = reply->data() + 3;
    EXPECT_EQ(data[1], 9);                    // address
    EXPECT_EQ(data[3], 0);                    // wiring
    EXPECT_EQ(data[7], 2);                    // parity code of odd
    EXPECT_EQ(data[9], 4);                    // baud code of 19200
    EXPECT_LE(data[13], 6);                   // decimal exponent indexes a 7-entry table
    EXPECT_EQ(data[14] * 256 + data[15], 1);  // PT
    EXPECT_EQ(data[18] * 256 + data[19], 1);  // CT
    EXPECT_NE(data[21], 0);                   // multiplier selector: 4
    EXPECT_EQ(data[35], 0);                   // accuracy class 0.5
}

TEST(SimModel, LiveValuesDecodeToAPlausibleThreePhaseLoad) {
    MeterModel meter;
    // 42 steps of 97 seconds sample the changing load at many points, so the bounds must hold over
    // time and not just at the start.
    for (double t = 0.0; t < 4000.0; t += 97.0) {
        meter.Advance(97.0);
        const auto reply = Ask(meter, ReadRequest(1, 0x0000, 41));
        ASSERT_TRUE(reply);
        const auto r = [&](int n) { return DataWord(*reply, n); };
        double watts = 0.0;
        double vars = 0.0;
        double voltAmps = 0.0;
        for (int p = 0; p < 3; ++p) {
            // A phase takes eight registers from 8p: phase voltage at +0, line voltage at +1,
            // current at +2, active power at +4, power factor at +5, reactive power at +6 and
            // apparent power at +7.
            const int b = 8 * p;
            const double v = Volts(r(b));
            const double a = Amps(r(b + 2));
            EXPECT_NEAR(v, 230.0, 3.0);
            // 230 V times the square root of 3 is 398.4 V.
            EXPECT_NEAR(Volts(r(b + 1)), 398.4, 6.0);
            EXPECT_GT(a, 1.0);
            EXPECT_LT(a, 6.0);  // the register tops out at 6.5535 A
            const double pf = Factor(r(b + 5));
            EXPECT_GT(pf, 0.8);
            EXPECT_LE(pf, 1.0);
            // The product uses voltage and current already rounded to register steps, so it can't
            // match the apparent power register exactly. The tolerances here leave room for that.
            EXPECT_NEAR(VoltAmps(r(b + 7)), v * a, 0.5);
            EXPECT_NEAR(Watts(r(b + 4)), v * a * pf, 1.0);
            const double q = Watts(r(b + 6));
            EXPECT_GT(q, 0.0);  // lagging
            // Active and reactive power are the two legs of a right triangle whose hypotenuse is
            // the apparent power.
            EXPECT_NEAR(std::hypot(Watts(r(b + 4)), q), v * a, 1.5);
            watts += Watts(r(b + 4));
            vars += q;
            voltAmps += VoltAmps(r(b + 7));
        }
        EXPECT_NEAR(Amps(r(24)), 0.0, 1.0);  // zero sequence of a near-balanced load
        // The allowed 0.02 V is two register counts, as is 0.0002 A for the mean current below.
        EXPECT_NEAR(Volts(r(25)), (Volts(r(0)) + Volts(r(8)) + Volts(r(16))) / 3.0, 0.02);
        EXPECT_NEAR(Amps(r(26)), (Amps(r(2)) + Amps(r(10)) + Amps(r(18))) / 3.0, 0.0002);
        EXPECT_NEAR(Hertz(r(27)), 50.0, 0.05);
        // Three rounded phase powers are compared with a rounded total, in steps of 0.4 W, so a
        // few steps of difference are normal.
        EXPECT_NEAR(Watts(r(28)), watts, 1.5);
        // The total factor is the summed watts over the summed volt-amperes, not the mean of the
        // three phase factors.
        EXPECT_NEAR(Factor(r(29)), watts / voltAmps, 0.001);
        EXPECT_NEAR(Watts(r(30)), vars, 1.5);
        EXPECT_NEAR(VoltAmps(r(31)), voltAmps, 0.5);
    }
}

// The site is wired for the meter's mode, and the meter shows what that mode measures:
// registers of the measurement block by index, 0 where the mode measures nothing.
TEST(SimModel, EachWiringModeShowsWhatItMeasures) {
    const auto r = [](const MeterModel& m, int n) {
        return m.Register(static_cast<std::uint16_t>(n));
    };
    // Registers named in neither list aren't checked for that mode. The indexes follow the layout
    // of eight registers per phase: 1, 9 and 17 are line voltages, and 28 is the total active
    // power.
    const struct {
        std::uint8_t wiring;
        std::vector<int> zero;  // registers that read 0
        std::vector<int> nonzero;
    } rows[] = {
        {0, {}, {0, 1, 2, 4, 8, 9, 10, 12, 16, 17, 18, 20, 28}},
        // Four-wire balanced: phase A alone.
        {5, {1, 8, 9, 10, 12, 16, 17, 18, 20}, {0, 2, 4, 28}},
        // Three-wire: line voltages and currents, no phase voltages or powers.
        {2, {0, 4, 5, 6, 7, 8, 12, 16, 20}, {1, 9, 17, 2, 10, 18, 28}},
        {3, {0, 4, 8, 10, 12, 16, 18, 20}, {1, 9, 17, 2, 28}},
        {1, {1, 8, 9, 10, 12, 16, 17, 18, 20}, {0, 2, 4, 28}},
        // Single-phase three-wire: A and B, and the line voltage between them.
        {4, {1, 16, 17, 18, 20}, {0, 2, 4, 8, 9, 10, 12, 28}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int{row.wiring});
        // A new meter for each row keeps one mode's values out of the next.
        MeterModel meter;
        ASSERT_TRUE(Exchange(meter, WriteOne(1, 0x0002, row.wiring)));
        for (const int n : row.zero) {
            EXPECT_EQ(r(meter, n), 0) << n;
        }
        for (const int n : row.nonzero) {
            EXPECT_NE(r(meter, n), 0) << n;
        }
        const ThreePhaseState live = meter.Live();
        if (row.wiring == 5) {
            // Live gives unrounded doubles, so the tolerance can be tiny, unlike in the register
            // checks.
            EXPECT_NEAR(live.totalWatts, 3.0 * live.watts[0], 1e-9);
        }
        if (row.wiring == 4) {
            // With the two voltages in opposition the line voltage is their plain sum: 230 V and
            // 230 V give 460 V, not 398.4 V.
            EXPECT_NEAR(live.lineVolts[1], live.volts[0] + live.volts[1], 0.01);  // in opposition
        }
        if (row.wiring == 2) {
            // Phase B's current is what A and C leave, and the totals are two elements'.
            EXPECT_GT(live.amps[1], 1.0);
            EXPECT_NEAR(live.totalVoltAmps, std::hypot(live.totalWatts, live.totalVars), 1e-9);
        }
    }
    // Frozen, the values stay as they were until the model moves on.
    MeterModel meter;
    meter.SetFrozen(true);
    const std::uint16_t volts = meter.Register(0);
    // The write is accepted while frozen; only the displayed values wait.
    ASSERT_TRUE(Exchange(meter, WriteOne(1, 0x0002, 2)));
    EXPECT_EQ(meter.Register(0), volts);
    meter.SetFrozen(false);
    // The step makes the model work out its values for the new mode, in which register 0 reads 0.
    meter.Advance(1.0);
    EXPECT_EQ(meter.Register(0), 0);
}

TEST(SimModel, EnergiesGrowWithTimeAndFreezeHoldsThem) {
    MeterModel meter;
    const auto before = Ask(meter, ReadRequest(1, 0x0000, 41));
    ASSERT_TRUE(before);
    const double watts = Watts(DataWord(*before, 28));
    const std::uint32_t forward = meter.Energy(0);
    const std::uint32_t reverse = meter.Energy(1);
    meter.Advance(3600.0);
    // Over 3600 seconds the growth in Wh equals the mean power in W, so the two numbers compare
    // directly. The 10 percent allows for the load changing during the hour.
    EXPECT_NEAR(static_cast<double>(meter.Energy(0) - forward), watts, 0.1 * watts);
    EXPECT_EQ(meter.Energy(1), reverse);  // the load only draws power
    EXPECT_GT(meter.Energy(2), 48210u);

    const auto after = Ask(meter, ReadRequest(1, 0x0021, 2));
    ASSERT_TRUE(after);
    // 32 bits, low word first.
    EXPECT_EQ(DataWord(*after, 0) + 65536u * DataWord(*after, 1), meter.Energy(0));

    meter.SetFrozen(true);
    const auto frozen = Ask(meter, ReadRequest(1, 0x0000, 41));
    meter.Advance(600.0);
    // All 41 registers must match, energies included, so freezing stops the counting as well as
    // the display.
    EXPECT_EQ(Ask(meter, ReadRequest(1, 0x0000, 41)), frozen);
}

// Steps a broken clock could hand over leave the model where it was; a normal step after
// them still moves it, and every energy stays a plain 32-bit count.
TEST(SimModel, StepsThatAreNotTimeAreIgnored) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kMax = std::numeric_limits<double>::max();
    // The last row is one second more than the longest step shown to count: the wrap test below
    // advances a full 86400 seconds.
    const struct {
        const char* name;
        std::vector<double> steps;
    } rows[] = {
        {"+inf", {kInf}},    {"NaN", {std::nan("")}},
        {"DBL_MAX", {kMax}}, {"two DBL_MAX in a row", {kMax, kMax}},
        {"-inf", {-kInf}},   {"negative", {-5.0}},
        {"zero", {0.0}},     {"a day and a second", {86401.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MeterModel meter;
        const auto before = Ask(meter, ReadRequest(1, 0x0000, 41));
        for (const double step : row.steps) {
            meter.Advance(step);
        }
        // The replies are compared as whole frames, so a change in any of the 41 registers would
        // show.
        EXPECT_EQ(Ask(meter, ReadRequest(1, 0x0000, 41)), before);
        const std::uint32_t forward = meter.Energy(0);
        // An infinity or NaN kept in the model's time would spoil later values too, which only a
        // normal step afterwards can reveal.
        meter.Advance(3600.0);
        EXPECT_GT(meter.Energy(0), forward);
        // The loop stops before 33, where the energy words begin; those may hold 0x8000
        // rightfully.
        for (std::uint16_t n = 0; n < 33; ++n) {
            EXPECT_NE(meter.Register(n), 0x8000) << n;  // what a NaN turns into
        }
    }
}

TEST(SimModel, EnergiesWrapAtTwoToThe32Wh) {
    MeterModel meter;
    // This is 101 Wh short of the wrap, so an hour that adds 3000 Wh leaves 2899.
    meter.SetEnergy(0, 0xFFFFFFFFu - 100u);
    meter.Advance(3600.0);  // some kWh: past the top
    EXPECT_LT(meter.Energy(0), 20000u);
    EXPECT_GT(meter.Energy(0), 100u);
    // A whole day at once is still time.
    const std::uint32_t reactive = meter.Energy(2);
    // 86400 seconds is accepted, while the test above has 86401 ignored.
    meter.Advance(86400.0);
    EXPECT_NE(meter.Energy(2), reactive);
}

TEST(SimModel, SetRegisterHoldsALiveValueUntilReleased) {
    MeterModel meter;
    meter.SetRegister(0x0000, 22000);
    // The model moves on, but the set value of 220 V stays on display over the computed one.
    meter.Advance(30.0);
    EXPECT_EQ(meter.Register(0x0000), 22000);
    // Setting an energy word changes the counter itself, as Energy shows next, and not just what
    // the register displays.
    meter.SetRegister(0x0022, 0x0001);  // high word of the forward active energy
    EXPECT_EQ(meter.Energy(0) >> 16, 1u);
    meter.ReleaseRegisters();
    EXPECT_NE(meter.Register(0x0000), 22000);
    EXPECT_NEAR(Volts(meter.Register(0x0000)), 230.0, 3.0);
}

TEST(SimModel, ValuesStayInsideTheirRegistersOverADay) {
    MeterModel meter;
    // 1440 steps of a minute cover the day.
    for (int step = 0; step < 24 * 60; ++step) {
        meter.Advance(60.0);
        for (std::uint16_t n = 0; n < 33; ++n) {
            const std::uint16_t r = meter.Register(n);
            // A clamped value would sit at a range end.
            EXPECT_NE(r, 0xFFFF) << n;
            // Signed registers would clamp at 0x7FFF or 0x8000, unsigned ones at 0xFFFF above.
            EXPECT_NE(r, 0x7FFF) << n;
            EXPECT_NE(r, 0x8000) << n;
        }
    }
}

TEST(SimModel, ExceptionRepliesForWhatTheMeterDoesNotKnow) {
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t code;
    };
    // Modbus code 1 means an unknown function, 2 an address that can't be used and 3 a bad value
    // or count. The range cases sit right at the edges: the system block ends at 0x0312, so two
    // registers from there reach one too far, as do 42 from 0x0000.
    const Case cases[] = {
        {"register outside both blocks", ReadRequest(1, 0x0100, 1), 2},
        {"read past the measurement block", ReadRequest(1, 0x0000, 42), 2},
        {"read past the system block", ReadRequest(1, 0x0312, 2), 2},
        {"read just below the system block", ReadRequest(1, 0x02FF, 2), 2},
        {"read of no registers", ReadRequest(1, 0x0000, 0), 3},
        {"read input registers", WithCrc({1, 4, 0, 0, 0, 1}), 1},
        {"report server id", WithCrc({1, 0x11}), 1},
        {"write to a read-only setting", WriteOne(1, 0x000A, 1), 2},
        {"single write to a ratio", WriteOne(1, 0x000E, 100), 2},
        {"two registers elsewhere", WriteTwo(1, 0x0010, 1, 0), 2},
        {"baud code 5", WriteOne(1, 0x0008, 5), 3},
        {"parity code 3", WriteOne(1, 0x0006, 3), 3},
        {"wiring 6", WriteOne(1, 0x0002, 6), 3},
        {"address 0", WriteOne(1, 0x0000, 0), 3},
        {"PT 0", WriteTwo(1, 0x000E, 0, 0), 3},
        {"CT wider than 16 bits", WriteTwo(1, 0x0012, 5, 1), 3},
        {"byte count not twice the count", WithCrc({1, 16, 0, 0x0E, 0, 2, 2, 0, 1}), 3},
    };
    for (const Case& c : cases) {
        MeterModel meter;
        // Exchange commits as well, so a refused line setting that had been staged anyway would
        // show in the checks below.
        const auto reply = Exchange(meter, c.request);
        ASSERT_TRUE(reply) << c.what;
        // An exception reply repeats the function with its top bit set, so 3 becomes 0x83 and 16
        // becomes 0x90, followed by the code and CRC.
        EXPECT_EQ(*reply, WithCrc({1, static_cast<std::uint8_t>(c.request[1] | 0x80), c.code}))
            << c.what;
        // A refused write changes nothing.
        EXPECT_EQ(meter.Identity().address, 1) << c.what;
        EXPECT_EQ(meter.Identity().baud, 9600) << c.what;
        EXPECT_EQ(meter.Wiring(), 0) << c.what;
        EXPECT_EQ(meter.Pt(), 1) << c.what;
        EXPECT_EQ(meter.Ct(), 1) << c.what;
    }
}

TEST(SimModel, SilentForOtherMetersBroadcastsAndDamagedFrames) {
    MeterModel meter;
    Bytes badCrc = ReadRequest(1, 0x0000, 41);
    // One flipped bit is enough to make the CRC fail.
    badCrc.back() ^= 0x01;
    const Bytes truncated(badCrc.begin(), badCrc.end() - 1);
    // Address 0 is the Modbus broadcast. This meter neither answers nor obeys it, which the
    // unchanged wiring and address below confirm.
    for (const Bytes& request :
         {ReadRequest(2, 0x0000, 41), WriteOne(0, 0x0002, 3), WriteOne(0, 0x0000, 9),
          WriteOne(2, 0x0008, 4), badCrc, truncated}) {
        EXPECT_FALSE(Exchange(meter, request));
    }
    EXPECT_EQ(meter.Wiring(), 0);
    EXPECT_EQ(meter.Identity().address, 1);
    EXPECT_EQ(meter.Identity().baud, 9600);
    // A null buffer must be turned away before the stated length of 8 is believed.
    EXPECT_FALSE(meter.Handle(nullptr, 8));
}

TEST(SimModel, WritesAreConfirmedAndReadBack) {
    struct Case {
        const char* what;
        Bytes request;
        Bytes reply;  // worked confirmation
        // Settings are written at one address and read back at another: the ratio written at
        // 0x000E appears at 0x0307, and the wiring written at 0x0002 at 0x0301.
        std::uint16_t reg;
        std::uint16_t readBack;
    };
    // A single write is confirmed by an echo of the whole request, but a write of two registers
    // only by its start and count, so PT and CT need replies of their own. 64000 shows that a
    // ratio uses all 16 bits without a sign.
    const Case cases[] = {
        {"PT 100", WorkedBytes("PT 100"), WorkedBytes("PT 100 confirmed"), 0x0307, 100},
        {"CT 5", WorkedBytes("CT 5"), WithCrc({0x01, 0x10, 0x00, 0x12, 0x00, 0x02}), 0x0309, 5},
        {"CT 64000", WorkedBytes("CT 64000"), WithCrc({0x01, 0x10, 0x00, 0x12, 0x00, 0x02}), 0x0309,
         64000},
        {"wiring 3", WorkedBytes("wiring 3"), WorkedBytes("wiring 3"), 0x0301, 3},
        {"accuracy 1", WorkedBytes("accuracy 1"), WorkedBytes("accuracy 1"), 0x0311, 1},
        {"guard", WorkedBytes("clear guard on"), WorkedBytes("clear guard on"), 0x0302, 1},
        {"preset 0x0020", WorkedBytes("preset 0x0020"), WorkedBytes("preset 0x0020"), 0x0310, 3},
    };
    for (const Case& c : cases) {
        MeterModel meter;
        ASSERT_EQ(Ask(meter, c.request), c.reply) << c.what;
        // The next poll sees it, before any commit: these are no line settings.
        const auto poll = Ask(meter, ReadRequest(1, 0x0300, 19));
        ASSERT_TRUE(poll) << c.what;
        EXPECT_EQ(DataWord(*poll, c.reg - 0x0300), c.readBack) << c.what;
    }
}

TEST(SimModel, LineSettingsAndAddressChangeOnlyAfterTheConfirmation) {
    struct Case {
        const char* what;
        Bytes request;
        MeterIdentity after;
    };
    const Case cases[] = {
        {"address 5", WorkedBytes("address 1 to 5"), {5, 9600, 0}},
        {"19200 baud", WorkedBytes("baud 19200"), {1, 19200, 0}},
        {"1200 baud", WriteOne(1, 0x0008, 0), {1, 1200, 0}},
        {"odd parity", WorkedBytes("parity odd"), {1, 9600, 1}},
        {"even parity", WorkedBytes("parity even"), {1, 9600, 2}},
    };
    for (const Case& c : cases) {
        MeterModel meter;
        const auto reply = Ask(meter, c.request);
        // Comparing with the request also covers the CRC and the address byte.
        EXPECT_EQ(reply, c.request) << c.what;  // the echo, from the old address
        EXPECT_EQ(meter.Identity().address, 1) << c.what;
        EXPECT_EQ(meter.Identity().baud, 9600) << c.what;
        EXPECT_EQ(meter.Identity().parity, 0) << c.what;
        meter.CommitPending();
        EXPECT_EQ(meter.Identity().address, c.after.address) << c.what;
        EXPECT_EQ(meter.Identity().baud, c.after.baud) << c.what;
        EXPECT_EQ(meter.Identity().parity, c.after.parity) << c.what;
        // The poll goes to the new address, since after the commit the old one gets no answer.
        const auto poll = Ask(meter, ReadRequest(c.after.address, 0x0300, 19));
        ASSERT_TRUE(poll) << c.what;
        EXPECT_EQ(DataWord(*poll, 0), c.after.address) << c.what;
        // The register holds the meter's own code, not the parity number: odd is 1 in the identity
        // but 2 here.
        EXPECT_EQ(DataWord(*poll, 3), MeterModel::CodeOfParity(c.after.parity)) << c.what;
        EXPECT_EQ(DataWord(*poll, 4), MeterModel::CodeOfBaud(c.after.baud)) << c.what;
    }
    MeterModel meter;
    Exchange(meter, WriteOne(1, 0x0000, 5));
    // After the move to address 5, a request to address 1 meets silence, not an exception.
    EXPECT_FALSE(Ask(meter, ReadRequest(1, 0x0300, 19)));
}

TEST(SimModel, EnergyClearNeedsTheGuardAndClearsPairs) {
    MeterModel meter;
    meter.Advance(100.0);
    // Without the guard the clearing writes are confirmed and do nothing.
    ASSERT_TRUE(Exchange(meter, WriteOne(1, 0x001A, 0)));
    ASSERT_TRUE(Exchange(meter, WriteOne(1, 0x001C, 0)));
    for (int e = 0; e < 4; ++e) {
        EXPECT_GT(meter.Energy(e), 0u) << e;
    }

    const std::vector<Bytes> clear = WorkedSequenceBytes("energy clear");
    // The steps below index four frames, so any other number must stop the test here.
    ASSERT_EQ(clear.size(), 4u);
    ASSERT_EQ(Exchange(meter, clear[0]), clear[0]);
    ASSERT_EQ(Exchange(meter, clear[1]), clear[1]);
    // Energies 0 and 1 go together in one write, while 2 and 3 need another.
    EXPECT_EQ(meter.Energy(0), 0u);
    EXPECT_EQ(meter.Energy(1), 0u);
    EXPECT_GT(meter.Energy(2), 0u);  // reactive totals wait for their own write
    ASSERT_EQ(Exchange(meter, clear[2]), clear[2]);
    ASSERT_EQ(Exchange(meter, clear[3]), clear[3]);
    // Four energies of two words each fill these eight registers.
    const auto poll = Ask(meter, ReadRequest(1, 0x0021, 8));
    ASSERT_TRUE(poll);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(DataWord(*poll, n), 0) << n;
    }
    // The clear guard must be off again at the end, or a later stray write could clear the
    // energies.
    EXPECT_EQ(meter.Register(0x0302), 0);
}

TEST(SimModel, FactoryInitialisationReturnsTheMeterToItsDefaults) {
    MeterModel meter({7, 19200, 2});
    ASSERT_TRUE(Exchange(meter, WriteOne(7, 0x0002, 3)));
    ASSERT_TRUE(Exchange(meter, WriteTwo(7, 0x000E, 100, 0)));
    meter.Advance(100.0);
    // The order matters. The guard at 0x0004 goes on before the clearing writes, which would
    // otherwise do nothing, and the address comes last because all the requests are sent to 7.
    // Code 3 at 0x0008 is 9600 baud.
    const struct {
        std::uint16_t reg;
        std::uint16_t value;
    } steps[] = {{0x0002, 0}, {0x0004, 1}, {0x001A, 0}, {0x001C, 0}, {0x001E, 0},
                 {0x0020, 3}, {0x0008, 3}, {0x0006, 0}, {0x0000, 1}};
    for (const auto& step : steps) {
        const Bytes request = WriteOne(7, step.reg, step.value);
        // Every confirmation still comes from address 7.
        EXPECT_EQ(Exchange(meter, request), request) << step.reg;
    }
    EXPECT_EQ(meter.Identity().address, 1);
    EXPECT_EQ(meter.Identity().baud, 9600);
    EXPECT_EQ(meter.Identity().parity, 0);
    EXPECT_EQ(meter.Wiring(), 0);
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(meter.Energy(e), 0u) << e;
    }
    EXPECT_EQ(meter.Register(0x0310), 3);
    EXPECT_EQ(meter.Pt(), 100);  // ratios are installation settings: kept
}

TEST(SimModel, RequestLengthTellsWhereAFrameEnds) {
    struct Case {
        Bytes bytes;
        // 0 asks for more bytes, and -1 means that no request begins this way.
        int length;
    };
    // Functions 16 and 15 carry a byte count in their seventh byte: 7 bytes, 4 of data and 2 of
    // CRC make 13. For 0x17 the count is the eleventh byte, so 11 + 2 + 2 gives 15. Until that
    // byte has arrived the length can't be known.
    const Case cases[] = {
        {{}, 0},
        {{0x01}, 0},
        {{0x01, 0x03}, 8},
        {{0x01, 0x06}, 8},
        {{0x01, 0x04}, 8},
        {{0x01, 0x10, 0x00, 0x0E, 0x00, 0x02}, 0},
        {{0x01, 0x10, 0x00, 0x0E, 0x00, 0x02, 0x04}, 13},
        {{0x01, 0x0F, 0x00, 0x00, 0x00, 0x0A, 0x02}, 11},
        {{0x01, 0x11}, 4},
        {{0x01, 0x2B}, 7},
        {{0x01, 0x17, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        {{0x01, 0x17, 0, 0, 0, 1, 0, 0, 0, 1, 2}, 15},
        {{0x01, 0x00}, -1},
        {{0x01, 0x83}, -1},
        {{0x01, 0xFF}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeterModel::RequestLength(c.bytes.data(), c.bytes.size()), c.length)
            << c.bytes.size() << " bytes";
    }
}

TEST(SimModel, CodeTablesSwapOddAndEven) {
    // The position in this list is the meter's code, so the order must stay as it is.
    const int bauds[] = {1200, 2400, 4800, 9600, 19200};
    for (int code = 0; code < 5; ++code) {
        EXPECT_EQ(MeterModel::BaudOfCode(code), bauds[code]);
        EXPECT_EQ(MeterModel::CodeOfBaud(bauds[code]), code);
    }
    EXPECT_EQ(MeterModel::BaudOfCode(5), -1);
    EXPECT_EQ(MeterModel::CodeOfBaud(38400), -1);
    EXPECT_EQ(MeterModel::CodeOfParity(0), 0);
    // Codes 1 and 2 are swapped against the parity numbers; passing a number through unconverted
    // would set even for odd.
    EXPECT_EQ(MeterModel::CodeOfParity(1), 2);
    EXPECT_EQ(MeterModel::CodeOfParity(2), 1);
    EXPECT_EQ(MeterModel::ParityOfCode(3), -1);
}

}  // namespace
