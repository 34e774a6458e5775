// SPDX-License-Identifier: GPL-3.0-or-later
// The Chinese message of each port error kind names the port, the cause and what to do.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ui/Language.h"
#include "words/PortWords.h"

namespace {

TEST(PortErrorText, NamesThePortAndTheCause) {
    const struct {
        PortError error;
        std::vector<std::string> words;
    } rows[] = {
        {{PortErrorKind::NoDevice, "/dev/ttyUSB7", ENOENT, {}}, {"/dev/ttyUSB7", "设备不存在"}},
        {{PortErrorKind::NoDevice, "0", 0, {}}, {"0", "没有这个编号"}},
        {{PortErrorKind::NoDevice, "-3", 0, {}}, {"-3", "没有这个编号"}},
        {{PortErrorKind::Permission, "/dev/ttyUSB0", EACCES, {}}, {"/dev/ttyUSB0", "dialout"}},
        {{PortErrorKind::Busy, "/dev/ttyS0", EWOULDBLOCK, {}}, {"/dev/ttyS0", "占用"}},
        {{PortErrorKind::Busy, "/dev/ttyS0", EBUSY, {}, {{4242, "mbpoll"}}},
         {"/dev/ttyS0", "正被 mbpoll（进程号 4242）占用", "停止该程序"}},
        {{PortErrorKind::Busy, "/dev/ttyS0", EBUSY, {}, {{10, "bash"}, {11, "sle\nep"}}},
         {"bash（进程号 10）、sle\\nep（进程号 11）"}},
        {{PortErrorKind::Permission,
          "/dev/ttyUSB0",
          EACCES,
          {},
          {},
          PortAccess{020660, "root", "dialout", PermissionAdvice::JoinGroup}},
         {"/dev/ttyUSB0（crw-rw---- root:dialout）", "加入 dialout 组", "usermod -aG dialout"}},
        {{PortErrorKind::Permission,
          "/dev/ttyUSB0",
          EACCES,
          {},
          {},
          PortAccess{020660, "root", "uucp", PermissionAdvice::LogInAgain}},
         {"crw-rw---- root:uucp", "已在 uucp 组中", "重新登录", "newgrp uucp"}},
        {{PortErrorKind::Permission,
          "/dev/ttyUSB0",
          EACCES,
          {},
          {},
          PortAccess{020600, "root", "root", PermissionAdvice::AskAdministrator}},
         {"crw------- root:root", "管理员", "udev"}},
        {{PortErrorKind::Unsupported, "/dev/ttyS0", EINVAL, "1234,N,8,2"},
         {"/dev/ttyS0", "1234,N,8,2"}},
        {{PortErrorKind::Gone, "/dev/ttyUSB0", EIO, {}}, {"/dev/ttyUSB0", "已断开"}},
        {{PortErrorKind::NotOpen, "/dev/ttyS3", 0, {}}, {"/dev/ttyS3", "没有打开"}},
        {{PortErrorKind::NotSerial, "/dev/null", ENOTTY, {}}, {"/dev/null", "不是一个串行口"}},
        {{PortErrorKind::SendTimeout, "/dev/ttyUSB0", ETIMEDOUT, {}}, {"/dev/ttyUSB0", "没有发出"}},
        {{PortErrorKind::Other, "/dev/ttyS0", EFAULT, {}}, {"/dev/ttyS0", "系统错误代码 14"}},
        {{PortErrorKind::Other, "/dev/ttyS0", EIO, {}}, {"/dev/ttyS0", "输入输出错误"}},
        {{PortErrorKind::Other, "/dev/ttyS0", 0, {}}, {"/dev/ttyS0", "未知错误"}},
        {{PortErrorKind::BadAddress, "tcp://10.0.0.7", EINVAL, {}},
         {"tcp://10.0.0.7", "网关地址", "无效", "tcp://主机:端口"}},
        {{PortErrorKind::HostUnknown, "tcp://gw:502", 0, {}}, {"tcp://gw:502", "主机名"}},
        {{PortErrorKind::Refused, "tcp://10.0.0.7:502", ECONNREFUSED, {}},
         {"tcp://10.0.0.7:502", "拒绝了连接", "端口号"}},
        {{PortErrorKind::Unreachable, "tcp://10.0.0.7:502", ETIMEDOUT, {}},
         {"tcp://10.0.0.7:502", "没有应答", "自动重试"}},
        {{PortErrorKind::Dropped, "rtu+tcp://10.0.0.7:4001", ECONNRESET, {}},
         {"rtu+tcp://10.0.0.7:4001", "断开了连接", "自动重新连接"}},
        {{PortErrorKind::Other, "/dev/" + std::string(300, 'x'), ENAMETOOLONG, {}},
         {"设备名称太长"}},
        // A path typed with a line break reads on one line, the break escaped.
        {{PortErrorKind::NoDevice, "/dev/tty\nUSB0", ENOENT, {}}, {"串行口 /dev/tty\\nUSB0："}},
    };
    for (const auto& row : rows) {
        const std::string text = PortErrorText(row.error, TrText);
        for (const std::string& word : row.words) {
            EXPECT_NE(text.find(word), std::string::npos) << text << " lacks " << word;
        }
    }
}

// Reopening this computer's port is 仅更改本机串口: 通讯设置 would also write to the meter.
TEST(PortErrorText, ReopeningPointsToThisComputersPortOnly) {
    for (PortErrorKind kind : {PortErrorKind::NoDevice, PortErrorKind::Gone, PortErrorKind::NotOpen,
                               PortErrorKind::Other}) {
        const std::string text = PortErrorText({kind, "/dev/ttyUSB0", EIO, {}}, TrText);
        EXPECT_NE(text.find("仅更改本机串口"), std::string::npos) << text;
        EXPECT_EQ(text.find("通讯设置"), std::string::npos) << text;
    }
}

TEST(ModeText, AsLsWritesIt) {
    const struct {
        unsigned mode;
        const char* text;
    } rows[] = {
        {020660, "crw-rw----"},  {020000, "c---------"},  {060600, "brw-------"},
        {0104755, "-rwsr-xr-x"}, {041777, "drwxrwxrwt"},  {022660, "crw-rwS---"},
        {0120777, "lrwxrwxrwx"}, {0010644, "prw-r--r--"}, {0140755, "srwxr-xr-x"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ModeText(row.mode), row.text);
    }
}

// A device no group may use gets no advice to join one.
TEST(PortErrorText, NoGroupToJoinWhenTheModeGrantsTheGroupNothing) {
    PortError error{PortErrorKind::Permission, "/dev/ttyUSB0", EACCES, {}};
    error.access = PortAccess{020000, "root", "dialout", PermissionAdvice::AskAdministrator};
    const std::string text = PortErrorText(error, TrText);
    EXPECT_EQ(text.find("usermod"), std::string::npos) << text;
    EXPECT_NE(text.find("c--------- root:dialout"), std::string::npos) << text;
    EXPECT_NE(text.find("udev"), std::string::npos) << text;
}

TEST(OneLinePath, ControlCharactersAreEscaped) {
    EXPECT_EQ(OneLinePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(OneLinePath("a\nb\rc\td\x1b\x7f"), "a\\nb\\rc\\td\\x1B\\x7F");
    EXPECT_EQ(OneLinePath("/dev/串口"), "/dev/串口");
}

TEST(PortErrorText, NoEnglishSystemWordsInTheChineseWindow) {
    for (int sysErrno : {EISDIR, EFAULT, EIO, ENOMEM, EAGAIN}) {
        const std::string text =
            PortErrorText({PortErrorKind::Other, "/dev/x", sysErrno, {}}, TrText);
        EXPECT_EQ(text.find(std::strerror(sysErrno)), std::string::npos) << text;
    }
}

}  // namespace
