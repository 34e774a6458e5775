// SPDX-License-Identifier: GPL-3.0-or-later
// read, regs and ports: what the meter and the machine hold, without changing anything.

#include <cstdio>

#include "cli/CliText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/MeterReading.h"
#include "cli/OutputRows.h"
#include "link/NetworkPort.h"
#include "link/PortNames.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

}  // namespace

int RunRead(const CliOptions& o, MeterSession& session) {
    const ExchangeOutcome settings = ReadSettings(session, o, o.address, o.Retries());
    if (!settings.ok) {
        return ReportFailure(session, o.address, "the settings read", settings);
    }
    const ExchangeOutcome values = session.Read(o.address, meter::kMeasureBlock,
                                                meter::kMeasureRegisters, o.Timeout(), o.Retries());
    if (!values.ok) {
        return ReportFailure(session, o.address, "the measurement read", values);
    }
    const meter::Reading reading =
        meter::BuildReading(meter::ParseSettingsBlock(settings.Data()), values.Data(),
                            meter::kPowerScaleAfterSettingsRead);
    // A gateway's --baud and --parity are only what it was told; its serial side may differ.
    std::optional<AnsweredLine> line;
    if (!IsNetworkPortName(session.Device())) {
        line = AnsweredLine{session.Baud(), session.Parity()};
        if (const std::string note = LineDisagreement(reading.settings, *line); !note.empty()) {
            Note(note);
        }
    }
    Out(FormatReading(reading, o.format, line));
    return kExitOk;
}

int RunRegs(const CliOptions& o, MeterSession& session) {
    const ExchangeOutcome read =
        session.Read(o.address, o.start, o.registers, o.Timeout(), o.Retries());
    if (!read.ok) {
        return ReportFailure(
            session, o.address,
            "the read of " + std::to_string(o.registers) + " registers from " + Hex4(o.start),
            read);
    }
    Rows rows{{"register", "register_hex", "value", "value_hex"}, {}};
    for (unsigned i = 0; i < o.registers; ++i) {
        const unsigned value =
            static_cast<unsigned>(read.Data()[2 * i] << 8 | read.Data()[2 * i + 1]);
        const unsigned reg = o.start + i;
        rows.rows.push_back({{std::to_string(reg), true},
                             {Hex4(reg), false},
                             {std::to_string(value), true},
                             {Hex4(value), false}});
    }
    Out(FormatRows(rows, o.format));
    return kExitOk;
}

int RunPorts(const CliOptions& o) {
    Rows rows{{"device", "name", "product", "usb"}, {}};
    for (const DetectedPort& port : DetectSerialPorts()) {
        rows.rows.push_back({{port.device, false},
                             {port.kernelName, false},
                             {port.product, false},
                             {port.usb ? "yes" : "no", false}});
    }
    if (rows.rows.empty()) {
        Note("no serial ports found");
        if (o.format == OutputFormat::Table) {
            return kExitOk;
        }
    }
    Out(FormatRows(rows, o.format));
    return kExitOk;
}

}  // namespace cli
