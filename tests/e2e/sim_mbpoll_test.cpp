// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated meter against a Modbus master we did not write: mbpoll.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "sim/MeterSimulator.h"
#include "tests/support/MetersimProcess.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

const char* MbpollPath() {
    for (const char* path : {"/usr/bin/mbpoll", "/usr/local/bin/mbpoll"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return nullptr;
}

// Register number and value of each "[n]: value" line mbpoll prints.
std::map<int, int> Values(const std::string& output) {
    std::map<int, int> values;
    const std::regex line(R"(\[(\d+)\]:\s+(-?\d+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        values[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    }
    return values;
}

// mbpoll once, with 0-based register numbers, at the meter's line settings. The device goes
// where the arguments say DEVICE: before any values to write.
Outcome Mbpoll(const char* mbpoll, const std::string& device, const MeterIdentity& id,
               const std::string& arguments) {
    const char* parity[] = {"none", "odd", "even"};
    std::string command = std::string(mbpoll) + " -m rtu -a " + std::to_string(id.address) +
                          " -b " + std::to_string(id.baud) + " -P " + parity[id.parity] + " -s " +
                          (id.parity == 0 ? "2" : "1") + " -0 -1 -o 1 " + arguments + " 2>&1";
    command.replace(command.find("DEVICE"), 6, device);
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SimMbpoll : public ::testing::TestWithParam<MeterIdentity> {
protected:
    void SetUp() override {
        m_mbpoll = MbpollPath();
        if (m_mbpoll == nullptr) {
            GTEST_SKIP() << "mbpoll is not installed";
        }
        m_sim = std::make_unique<MeterSimulator>(GetParam());
        std::string error;
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        // Compare what mbpoll prints with the registers, so nothing may move meanwhile.
        m_sim->WithModel([](MeterModel& meter) { meter.SetFrozen(true); });
    }

    Outcome Mbpoll(const std::string& arguments) {
        return ::Mbpoll(m_mbpoll, m_sim->DevicePath(), GetParam(), arguments);
    }

    std::uint16_t Register(std::uint16_t address) {
        std::uint16_t value = 0;
        m_sim->WithModel([&](MeterModel& meter) { value = meter.Register(address); });
        return value;
    }

    const char* m_mbpoll = nullptr;
    std::unique_ptr<MeterSimulator> m_sim;
};

TEST_P(SimMbpoll, ReadsBothBlocks) {
    struct Block {
        int start;
        int count;
    };
    for (const Block block : {Block{0x0000, 41}, Block{0x0300, 19}}) {
        const Outcome run = Mbpoll("-r " + std::to_string(block.start) + " -c " +
                                   std::to_string(block.count) + " DEVICE");
        ASSERT_EQ(run.status, 0) << run.output;
        const auto values = Values(run.output);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(block.count)) << run.output;
        for (int n = block.start; n < block.start + block.count; ++n) {
            ASSERT_TRUE(values.count(n)) << n << "\n" << run.output;
            // mbpoll shows values above 32767 as unsigned first.
            EXPECT_EQ(values.at(n), Register(static_cast<std::uint16_t>(n))) << n;
        }
    }
    EXPECT_EQ(Values(Mbpoll("-r 0x300 -c 1 DEVICE").output).at(0x300), GetParam().address);
}

TEST_P(SimMbpoll, WritesOneAndTwoRegisters) {
    Outcome run = Mbpoll("-r 2 DEVICE 3");
    ASSERT_EQ(run.status, 0) << run.output;
    run = Mbpoll("-r 0x0E DEVICE 100 0");
    ASSERT_EQ(run.status, 0) << run.output;
    run = Mbpoll("-r 0x12 DEVICE 5 0");
    ASSERT_EQ(run.status, 0) << run.output;

    const auto heard = m_sim->Heard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0][1], 6);
    EXPECT_EQ(heard[1][1], 16);
    EXPECT_EQ(heard[2][1], 16);
    m_sim->WithModel([](MeterModel& meter) {
        EXPECT_EQ(meter.Wiring(), 3);
        EXPECT_EQ(meter.Pt(), 100);
        EXPECT_EQ(meter.Ct(), 5);
    });
    const auto values = Values(Mbpoll("-r 0x300 -c 19 DEVICE").output);
    EXPECT_EQ(values.at(0x301), 3);
    EXPECT_EQ(values.at(0x307), 100);
    EXPECT_EQ(values.at(0x309), 5);
}

TEST_P(SimMbpoll, UnknownRegisterGetsAnException) {
    for (const char* arguments : {"-r 0x100 -c 1 DEVICE", "-r 0x000A DEVICE 1"}) {
        const Outcome run = Mbpoll(arguments);
        EXPECT_NE(run.status, 0) << arguments;
        EXPECT_NE(run.output.find("Illegal data address"), std::string::npos) << arguments << "\n"
                                                                              << run.output;
    }
    EXPECT_EQ(m_sim->RepliesSent(), 2);
}

// metersim told to refuse the PT and to forget the wiring: mbpoll's PT write fails with the
// meter's exception, its wiring write succeeds and reads back unchanged, the CT write is done.
TEST(SimMbpollCommand, RefusedAndForgottenWrites) {
    const char* mbpoll = MbpollPath();
    if (mbpoll == nullptr) {
        GTEST_SKIP() << "mbpoll is not installed";
    }
    Metersim sim({"--fault", "refuse:0x0E", "--fault", "forget:2"});
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    const MeterIdentity meter;

    Outcome run = Mbpoll(mbpoll, device, meter, "-r 0x0E DEVICE 100 0");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Slave device or server failure"), std::string::npos) << run.output;
    run = Mbpoll(mbpoll, device, meter, "-r 2 DEVICE 3");
    EXPECT_EQ(run.status, 0) << run.output;
    run = Mbpoll(mbpoll, device, meter, "-r 0x12 DEVICE 5 0");
    EXPECT_EQ(run.status, 0) << run.output;

    run = Mbpoll(mbpoll, device, meter, "-r 0x300 -c 19 DEVICE");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    EXPECT_EQ(values.at(0x301), 0);  // wiring
    EXPECT_EQ(values.at(0x307), 1);  // PT
    EXPECT_EQ(values.at(0x309), 5);  // CT
    EXPECT_EQ(sim.StopWith(SIGTERM), 0);
}

std::string LineName(const ::testing::TestParamInfo<MeterIdentity>& line) {
    const char* parities[] = {"none", "odd", "even"};
    return std::to_string(line.param.baud) + "_" + parities[line.param.parity];
}

INSTANTIATE_TEST_SUITE_P(LineSettings, SimMbpoll,
                         ::testing::Values(MeterIdentity{1, 9600, 0}, MeterIdentity{17, 19200, 2},
                                           MeterIdentity{3, 4800, 1}),
                         LineName);

}  // namespace
