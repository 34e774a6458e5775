// SPDX-License-Identifier: GPL-3.0-or-later
// Line settings text, port numbers and names, port detection and port error texts.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/PortError.h"
#include "link/PortNames.h"
#include "link/SettingsText.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsText, FromBaudAndParityIndex) {
    const struct {
        int baud;
        int parity;
        const char* text;
    } rows[] = {
        {9600, 0, "9600,N,8,2"}, {1200, 1, "1200,O,8,1"}, {19200, 2, "19200,E,8,1"},
        {2400, 0, "2400,N,8,2"}, {4800, 3, "4800,N,8,2"}, {9600, -1, "9600,N,8,2"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SettingsText(row.baud, row.parity), row.text) << row.baud << "/" << row.parity;
    }
}

TEST(ParseSettingsText, AcceptsTheFourFieldsOnly) {
    const struct {
        const char* text;
        std::optional<LineSettings> expected;
    } rows[] = {
        {"9600,N,8,2", LineSettings{9600, 'N', 8, 2}},
        {"19200,E,8,1", LineSettings{19200, 'E', 8, 1}},
        {"1200,o,7,1", LineSettings{1200, 'O', 7, 1}},
        {"115200,n,8,1", LineSettings{115200, 'N', 8, 1}},
        {"", std::nullopt},
        {"9600", std::nullopt},
        {"9600,N,8", std::nullopt},
        {"9600,N,8,2,", std::nullopt},
        {"9600,X,8,2", std::nullopt},
        {"9600,NO,8,2", std::nullopt},
        {"9600,N,9,2", std::nullopt},
        {"9600,N,8,3", std::nullopt},
        {"0,N,8,2", std::nullopt},
        {"-9600,N,8,2", std::nullopt},
        {" 9600,N,8,2", std::nullopt},
        {"96000000,N,8,2", std::nullopt},
        {"9600,,8,2", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ParseSettingsText(row.text), row.expected) << '"' << row.text << '"';
    }
}

TEST(SettingsText, EveryCharacterTakesElevenBits) {
    for (const int baud : {1200, 2400, 4800, 9600, 19200}) {
        for (int parity = 0; parity < 3; ++parity) {
            const std::optional<LineSettings> line = ParseSettingsText(SettingsText(baud, parity));
            ASSERT_TRUE(line);
            EXPECT_EQ(line->baud, baud);
            EXPECT_EQ(1 + line->dataBits + (line->parity == 'N' ? 0 : 1) + line->stopBits, 11);
        }
    }
}

TEST(PortNames, NumberToDeviceAndBack) {
    const struct {
        int number;
        const char* device;
    } rows[] = {
        {1, "/dev/ttyS0"},
        {2, "/dev/ttyS1"},
        {65537, "/dev/ttyS65536"},
        {INT_MAX, "/dev/ttyS2147483646"},
        {0, ""},
        {-1, ""},
        {INT_MIN, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PortDeviceName(row.number), row.device) << row.number;
        if (row.number >= 1) {
            EXPECT_EQ(PortNumberOfDevice(row.device), row.number);
        }
    }
    EXPECT_NE(PortDeviceName(65537), PortDeviceName(1));
}

TEST(PortNames, PathsThatAreNotNumberedPorts) {
    for (const char* path :
         {"/dev/ttyUSB0", "/dev/ttyS", "/dev/ttyS01", "/dev/ttySx", "/dev/ttyS1a",
          "/dev/ttyS2147483647", "/dev/ttyS99999999999", "ttyS0", ""}) {
        EXPECT_EQ(PortNumberOfDevice(path), 0) << path;
    }
}

class DetectSerialPortsTree : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/link-detect-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(Dev() / "serial" / "by-id");
        for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB1", "ttyUSB0",
                                 "ttyUSB10", "ttyACM0", "ttySTM0", "null"}) {
            std::ofstream(Dev() / name).put('\n');
        }
        fs::create_directory_symlink("../../nowhere", Dev() / "serial" / "by-id" / "dangling");
        fs::create_symlink("../../ttyUSB1", Dev() / "serial" / "by-id" /
                                                "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        WriteType("ttyS0", "4");
        WriteType("ttyS1", "0");  // a slot without a UART
        WriteType("ttyS10", "4");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Dev() const { return m_root / "dev"; }
    fs::path Sys() const { return m_root / "sys"; }
    void WriteType(const char* name, const char* type) {
        fs::create_directories(Sys() / name);
        std::ofstream(Sys() / name / "type") << type << "\n";
    }

    fs::path m_root;
};

TEST_F(DetectSerialPortsTree, ByIdFirstThenUsbThenBuiltIn) {
    const std::vector<DetectedPort> ports = DetectSerialPorts(Dev().string(), Sys().string());
    std::vector<std::string> devices;
    for (const DetectedPort& port : ports) {
        devices.push_back(fs::path(port.device).lexically_relative(Dev()).string());
    }
    const std::vector<std::string> expected{
        "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
        "ttyUSB0",
        "ttyUSB10",
        "ttyACM0",
        "ttyS0",
        "ttyS2",
        "ttyS10",
    };
    ASSERT_EQ(devices, expected);
    EXPECT_TRUE(ports[0].usb);
    EXPECT_EQ(ports[0].kernelName, "ttyUSB1");
    EXPECT_EQ(ports[0].product, "FTDI FT232R USB UART A50285BI");
    EXPECT_TRUE(ports[3].usb);
    EXPECT_TRUE(ports[3].product.empty());
    EXPECT_FALSE(ports[4].usb);
    // A built-in port knows the number that names it.
    EXPECT_EQ(ports[6].kernelName, "ttyS10");
    EXPECT_EQ(ports[6].number, 11);
    EXPECT_EQ(ports[3].number, 0);
}

TEST(DefaultPort, FirstUsbAdapterElsePortOne) {
    const DetectedPort builtIn{"/dev/ttyS0", "ttyS0", {}, 1, false};
    const DetectedPort byId{"/dev/serial/by-id/usb-X-if00-port0", "ttyUSB3", "X", 0, true};
    const DetectedPort acm{"/dev/ttyACM0", "ttyACM0", {}, 0, true};
    const struct {
        std::vector<DetectedPort> ports;
        std::string expected;
    } rows[] = {
        {{}, "1"},
        {{builtIn}, "1"},
        {{builtIn, acm}, "/dev/ttyACM0"},
        {{byId, acm, builtIn}, byId.device},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DefaultPort(row.ports), row.expected) << row.ports.size() << " ports";
    }
}

TEST(DetectSerialPorts, MissingDirectoriesGiveNothing) {
    EXPECT_TRUE(DetectSerialPorts("/nonexistent-dev", "/nonexistent-sys").empty());
}

TEST(ClassifyErrno, WhatAUserCanActOn) {
    const struct {
        int sysErrno;
        bool whileOpen;
        PortErrorKind kind;
    } rows[] = {
        {ENOENT, false, PortErrorKind::NoDevice},  {ENXIO, false, PortErrorKind::NoDevice},
        {ENODEV, false, PortErrorKind::NoDevice},  {EACCES, false, PortErrorKind::Permission},
        {EPERM, false, PortErrorKind::Permission}, {EBUSY, false, PortErrorKind::Busy},
        {EWOULDBLOCK, false, PortErrorKind::Busy}, {EINVAL, true, PortErrorKind::Unsupported},
        {EIO, true, PortErrorKind::Gone},          {ENXIO, true, PortErrorKind::Gone},
        {ENODEV, true, PortErrorKind::Gone},       {EIO, false, PortErrorKind::Other},
        {EFAULT, true, PortErrorKind::Other},      {ENOTTY, false, PortErrorKind::NotSerial},
        {EISDIR, false, PortErrorKind::NotSerial}, {ETIMEDOUT, true, PortErrorKind::SendTimeout},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ClassifyErrno(row.sysErrno, row.whileOpen), row.kind)
            << std::strerror(row.sysErrno) << (row.whileOpen ? " while open" : " at opening");
    }
}

}  // namespace
