// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cli/CliOptions.h"
#include "core/ReadingFields.h"
#include "link/SettingsText.h"

namespace cli {

std::string MeterctlPortWords(PortWords word, int sysErrno) {
    switch (word) {
        case PortWords::NoDevice:
        case PortWords::NoNumber:
            return "cannot open %s: no such device; is the adapter plugged in? meterctl ports "
                   "lists the serial ports";
        case PortWords::Permission:
            return "cannot open %s: permission denied; add yourself to the dialout group (sudo "
                   "usermod -aG dialout $USER) and log in again";
        case PortWords::PermissionOf:
            return "cannot open %s (%s): permission denied; %s";
        case PortWords::Busy:
            return "cannot open %s: the port is busy, another program holds it; close that "
                   "program first";
        case PortWords::BusyBy:
            return "cannot open %s: it is in use by %s; stop that program, or use another port";
        case PortWords::Holder:
            return "%s (pid %d)";
        case PortWords::HolderSeparator:
            return ", ";
        case PortWords::JoinGroupAdvice:
            return "add yourself to the %s group (sudo usermod -aG %s $USER) and log in again";
        case PortWords::LogInAgainAdvice:
            return "you are in the %s group, but this session began before you were added: log "
                   "out and in again (or run newgrp %s)";
        case PortWords::AdministratorAdvice:
            return "joining a group will not help: an administrator must allow it, with a udev "
                   "rule (for example GROUP=\"dialout\", MODE=\"0660\") or chmod";
        case PortWords::Unsupported:
            return "%s refuses the line settings %s";
        case PortWords::Gone:
            return "%s went away (unplugged?)";
        case PortWords::NotOpen:
            return "%s is not open";
        case PortWords::NotSerial:
            return "%s is %s";
        case PortWords::SendTimeout:
        case PortWords::Failed:
            return "%s: %s";
        case PortWords::BadAddress:
            return "%s is not a gateway address; write rtu+tcp://HOST:PORT (RTU over TCP) or "
                   "tcp://HOST:PORT (Modbus TCP), with a port 1..65535";
        case PortWords::HostUnknown:
            return "cannot connect to %s: the host name is not known; check the name, or give "
                   "the gateway's IP address";
        case PortWords::Refused:
            return "cannot connect to %s: the gateway refuses the connection; check the port "
                   "number and that its TCP server is on (Modbus TCP: tcp://, raw RTU: "
                   "rtu+tcp://)";
        case PortWords::Unreachable:
            return "cannot connect to %s: the gateway does not answer; check its IP address, its "
                   "power and the network cable";
        case PortWords::Dropped:
            return "%s: the gateway closed the connection (rebooted, or it serves another client)";
        case PortWords::NotSerialCause:
            return "not a serial device";
        case PortWords::SendTimeoutCause:
            return "the request could not be sent in time (a dead adapter, or flow control)";
        case PortWords::UnknownCause:
            return "the port failed";
        case PortWords::IoCause:
        case PortWords::NameTooLongCause:
        case PortWords::SystemCause:
            break;
    }
    return std::strerror(sysErrno);
}

std::string LineText(int baud, int parity) {
    return SettingsText(baud, parity);
}

std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::strchr("/._-+:=,@%", c) != nullptr;
    });
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string MeterctlCommand(const std::string& device, std::uint8_t address, int baud, int parity,
                            const std::string& command) {
    return "meterctl --port " + ShellWord(device) + " --baud " + std::to_string(baud) +
           " --parity " + ParityName(parity) + " --address " + std::to_string(address) + " " +
           command;
}

std::string LineWords(int baud, int parity) {
    return std::to_string(baud) + " baud, parity " + ParityName(parity);
}

}  // namespace cli
