// SPDX-License-Identifier: GPL-3.0-or-later
// read, regs and ports: what the meter and the machine hold, without changing anything.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/session/MeterReading.h"
#include "cli/session/SeveralMeters.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/AdapterText.h"
#include "cli/texts/CliText.h"
#include "link/NetworkPort.h"
#include "link/PortNames.h"
#include "link/UsbAdapter.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

struct MeterRead {
    std::optional<meter::Reading> reading;
    ExchangeOutcome failed;  // the read that failed, when no reading
    std::string what;        // its name for the message
};

// Both blocks of the meter at `address`, as the window reads them.
MeterRead ReadMeter(const CliOptions& o, MeterSession& session, std::uint8_t address) {
    MeterRead read;
    const ExchangeOutcome settings = ReadSettings(session, o, address, o.Retries());
    if (!settings.ok) {
        read.failed = settings;
        read.what = "the settings read";
        return read;
    }
    const ExchangeOutcome values = session.Read(address, meter::kMeasureBlock,
                                                meter::kMeasureRegisters, o.Timeout(), o.Retries());
    if (!values.ok) {
        read.failed = values;
        read.what = "the measurement read";
        return read;
    }
    read.reading = meter::BuildReading(meter::ParseSettingsBlock(settings.Data()), values.Data(),
                                       meter::kPowerScaleAfterSettingsRead);
    return read;
}

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

}  // namespace

int RunRead(const CliOptions& o, MeterSession& session) {
    // A gateway's --baud and --parity are only what it was told; its serial side may differ.
    std::optional<AnsweredLine> line;
    if (!IsNetworkPortName(session.Device())) {
        line = AnsweredLine{session.Baud(), session.Parity()};
    }
    const bool several = o.addresses.size() > 1;
    const bool array = several && o.format == OutputFormat::Json;
    JsonArrayOut objects;
    bool headerOut = false;
    int worst = kExitOk;
    for (const std::uint8_t address : o.addresses) {
        if (several && o.format == OutputFormat::Table) {
            Out(std::string(address == o.addresses.front() ? "" : "\n") +
                MeterHeading(session, address));
        }
        const MeterRead read = ReadMeter(o, session, address);
        if (!read.reading) {
            const int status = ReportFailure(session, address, read.what, read.failed);
            if (array) {
                objects.Add(FailedMeterJson(address, read.failed));
            }
            worst = WorseStatus(worst, status);
            if (status == kExitPort) {
                break;  // the line is gone for every meter
            }
            continue;
        }
        if (line) {
            if (const std::string note = LineDisagreement(read.reading->settings, *line);
                !note.empty()) {
                Note(note);
            }
        }
        const std::string text = FormatReading(*read.reading, o.format, line);
        if (array) {
            objects.Add(WithAddress(address, text));
        } else if (o.format == OutputFormat::Csv && headerOut) {
            Out(text.substr(text.find('\n') + 1));  // one header above every meter's row
        } else {
            Out(text);
            headerOut = true;
        }
    }
    if (array) {
        objects.End();
    }
    return worst;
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
    const std::vector<DetectedPort> ports = DetectSerialPorts();
    std::vector<std::optional<UsbAdapter>> adapters;
    bool named = false;
    for (const DetectedPort& port : ports) {
        adapters.push_back(port.usb ? FindUsbAdapter(port.kernelName) : std::nullopt);
        named = named || adapters.back().has_value();
    }
    Rows rows{{"device", "name", "product", "usb"}, {}};
    // The adapters' chips and drivers when sysfs names any; the columns as ever when not.
    if (named) {
        rows.columns.insert(rows.columns.end(), {"chip", "driver", "latency_timer_ms"});
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const DetectedPort& port = ports[i];
        rows.rows.push_back({{port.device, false},
                             {port.kernelName, false},
                             {port.product, false},
                             {port.usb ? "yes" : "no", false}});
        if (named) {
            const std::optional<UsbAdapter>& adapter = adapters[i];
            const bool latency = adapter && adapter->latencyTimerMs;
            rows.rows.back().insert(
                rows.rows.back().end(),
                {{adapter ? ChipWords(*adapter) : std::string(), false},
                 {adapter ? adapter->driver : std::string(), false},
                 {latency ? std::to_string(*adapter->latencyTimerMs) : std::string(), latency}});
        }
    }
    if (rows.rows.empty()) {
        Note("no serial ports found");
        if (o.format == OutputFormat::Table) {
            return kExitOk;
        }
    }
    Out(FormatRows(rows, o.format));
    for (const std::optional<UsbAdapter>& adapter : adapters) {
        if (const std::string advice = adapter ? LatencyAdvice(*adapter) : std::string();
            !advice.empty()) {
            Note(advice);
        }
    }
    return kExitOk;
}

}  // namespace cli
