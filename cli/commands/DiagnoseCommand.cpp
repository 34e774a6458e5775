// SPDX-License-Identifier: GPL-3.0-or-later
// diagnose: one settings read with a long wait, then a sweep of the line settings, to say in
// one line why the meter does not answer and what to do.

#include <cstdio>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/texts/AdapterText.h"
#include "cli/texts/CliText.h"
#include "core/ExchangeWait.h"
#include "core/ReadingFields.h"
#include "link/CharacterTime.h"
#include "link/FramingMixUp.h"
#include "link/ModbusFrames.h"
#include "link/NetworkPort.h"
#include "link/UsbAdapter.h"
#include "meter/MeterMap.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

// Long enough to catch a slow meter, short enough to conclude silence in a few seconds.
std::uint32_t PatientWaitMs(std::uint32_t timeoutMs) {
    return std::max<std::uint32_t>(2000, 4 * timeoutMs);
}

constexpr std::uint32_t kSweepTimeoutMs = 100;

std::string Suggestion(std::uint32_t latencyMs) {
    // Half as much again, rounded up to a hundred.
    const std::uint32_t ms = (latencyMs * 3 / 2 + 99) / 100 * 100;
    return std::to_string(ms);
}

struct Place {
    int baud;
    int parity;
};

// Every other line setting, the given baud rate's other parities first.
std::vector<Place> SweepOrder(int baud, int parity) {
    std::vector<Place> order;
    for (int p = 0; p < 3; ++p) {
        if (p != parity) {
            order.push_back({baud, p});
        }
    }
    for (const int b : meter::kBaudRates) {
        for (int p = 0; p < 3 && b != baud; ++p) {
            order.push_back({b, p});
        }
    }
    return order;
}

// The first other line setting at which the meter answers; the session is left at the given one.
std::optional<Place> Sweep(const CliOptions& o, MeterSession& session) {
    const Place given{session.Baud(), session.Parity()};
    std::optional<Place> found;
    for (const Place& place : SweepOrder(given.baud, given.parity)) {
        if (session.SetLine(place.baud, place.parity)) {
            break;
        }
        const ExchangeOutcome probe = session.Read(o.address, meter::kSystemBlock,
                                                   meter::kProbeRegisters, kSweepTimeoutMs, 0);
        if (probe.portError) {
            break;
        }
        if (probe.ok || probe.verdict.reason == FailureReason::Exception) {
            found = place;
            break;
        }
    }
    (void)session.SetLine(given.baud, given.parity);
    return found;
}

std::string Options(const Place& place) {
    return "--baud " + std::to_string(place.baud) + " --parity " + ParityName(place.parity);
}

int Finding(const std::string& line, int status = kExitFailed) {
    Note(line);
    return status;
}

// What came back in the exchanges it sees, passed on to the observer that was there (--trace).
class Received final : public ExchangeObserver {
public:
    explicit Received(MeterSession& session) : m_session(session), m_next(session.Observer()) {
        session.SetObserver(this);
    }
    ~Received() override { m_session.SetObserver(m_next); }
    Received(const Received&) = delete;
    Received& operator=(const Received&) = delete;

    void OnExchange(const ExchangeRecord& record) override {
        bytes = record.received;
        if (m_next != nullptr) {
            m_next->OnExchange(record);
        }
    }

    std::vector<std::uint8_t> bytes;  // of the last exchange

private:
    MeterSession& m_session;
    ExchangeObserver* m_next;
};

// Nothing or no valid frame through a gateway. Spoken to in the other framing, a gateway
// mostly stays silent: its form is named when its bytes show it, and offered otherwise.
int ThroughGateway(const std::string& device, const std::string& meter, const ReplyVerdict& verdict,
                   const std::vector<std::uint8_t>& received, std::uint8_t address) {
    const std::optional<NetworkPort> port = ParseNetworkPort(device);
    const bool modbusTcp = port && port->framing == NetworkFraming::ModbusTcp;
    const std::string other = OtherFraming(device);
    if (!modbusTcp && !other.empty() &&
        HoldsMbapReply(received.data(), received.size(), address, kFnReadHolding)) {
        return Finding("the gateway answers for " + meter +
                       " in Modbus TCP frames (an MBAP header ahead of each reply), not in RTU "
                       "frames: use --port " +
                       other);
    }
    // The line settings are the gateway's: a sweep from here would change nothing.
    std::string finding = std::string(verdict.reason == FailureReason::NoReply
                                          ? "nothing comes back"
                                          : "bytes come back but never a valid frame") +
                          " from " + meter +
                          " through the gateway: check that the gateway's serial side runs at the "
                          "meter's baud rate and parity, then the wiring, the address and the "
                          "meter's power";
    if (!other.empty()) {
        finding += modbusTcp ? "; a transparent gateway (RTU frames as they are) needs --port "
                             : "; a Modbus TCP gateway needs --port ";
        finding += other;
    }
    return Finding(finding);
}

int Diagnose(const CliOptions& o, MeterSession& session, const std::string& device) {
    if (const std::optional<PortError> error = session.Open(device, o.baud, o.parity)) {
        return Finding("the port cannot be opened: " + PortErrorWords(*error), kExitPort);
    }
    const std::string meter = MeterAt(session, o.address);
    const std::uint32_t timeout = o.Timeout();
    Received received(session);
    const ExchangeOutcome read = session.Read(o.address, meter::kSystemBlock,
                                              meter::kSystemRegisters, PatientWaitMs(timeout), 0);
    // The meter's own time: the exchange less the request and the reply on the wire.
    const std::uint32_t request = CharactersMs(read.requestLength, session.Baud());
    const std::uint32_t wire =
        request + CharactersMs(ReadReplyLength(meter::kSystemRegisters), session.Baud());
    const std::uint32_t latency = read.elapsedMs > wire ? read.elapsedMs - wire : 0;
    // From the end of the request to the end of the reply: what the timeout must cover.
    const std::uint32_t needed = read.elapsedMs > request ? read.elapsedMs - request : 0;
    const std::string echo = read.echoed ? "; the adapter echoes each request (meterctl skips "
                                           "the echo, other programs may not)"
                                         : "";
    if (read.ok) {
        const std::uint32_t allowed =
            FramedWaitMs(timeout, ReadReplyLength(meter::kSystemRegisters), session.Baud());
        if (needed > allowed) {
            return Finding(meter + " answers, but only after " + std::to_string(latency) +
                           " ms, slower than the timeout of " + std::to_string(timeout) +
                           " ms: use --timeout " + Suggestion(needed) + echo);
        }
        Out(meter + " answers after " + std::to_string(latency) + " ms" + echo + "\n");
        return kExitOk;
    }
    const ReplyVerdict& verdict = read.verdict;
    switch (verdict.reason) {
        case FailureReason::PortError:
            return Finding("the port failed: " + (read.portError ? PortErrorWords(*read.portError)
                                                                 : std::string("?")),
                           kExitPort);
        case FailureReason::Exception:
            if (IsGatewayException(verdict.exceptionCode)) {
                return Finding("the gateway answers for " + meter + " with " +
                               ReasonWords(verdict) + ": " +
                               GatewayAdviceWords(verdict.exceptionCode));
            }
            return Finding(meter + " answers with " + ReasonWords(verdict) +
                           " to a read of its settings block: it is not this kind of meter, "
                           "or it is faulty; check its model and its manual");
        case FailureReason::OtherAddress:
            return Finding("a meter answers from address " + std::to_string(verdict.otherAddress) +
                           ", not " + std::to_string(o.address) + ": use --address " +
                           std::to_string(verdict.otherAddress));
        default:
            break;
    }
    if (verdict.reason == FailureReason::BadFrame) {
        return Finding(
            "the gateway answers in another framing than Modbus TCP: if it passes "
            "RTU frames through, use --port rtu+tcp://" +
            GatewayLabel(device));
    }
    if (IsNetworkPortName(device)) {
        return ThroughGateway(device, meter, verdict, received.bytes, o.address);
    }
    const std::optional<Place> elsewhere = Sweep(o, session);
    const Place given{session.Baud(), session.Parity()};
    if (elsewhere) {
        return Finding(std::string(verdict.reason == FailureReason::NoReply
                                       ? "nothing comes back"
                                       : "bytes come back but never a valid frame") +
                       " at " + LineWords(given.baud, given.parity) + "; the meter answers at " +
                       LineWords(elsewhere->baud, elsewhere->parity) + ": use " +
                       Options(*elsewhere));
    }
    switch (verdict.reason) {
        case FailureReason::Echo:
            return Finding(
                "only our own request comes back: the adapter echoes what it sends, "
                "and no meter answers behind it; check the wiring (A to A, B to B), "
                "the address (meterctl scan) and the meter's power");
        case FailureReason::NoReply:
            return Finding("nothing comes back from " + meter +
                           ", at any baud rate or parity: check the wiring (A to A, B to B; try "
                           "swapping A and B), the address (meterctl scan) and the meter's "
                           "power");
        default:
            return Finding("bytes come back from " + meter + " but never a valid frame (" +
                           ReasonWords(verdict) +
                           "), at any baud rate or parity: check the cable, its shield and "
                           "termination, and that no other master talks on the line");
    }
}

}  // namespace

int RunDiagnose(const CliOptions& o, MeterSession& session, const std::string& device) {
    // A USB adapter is named, and an FTDI latency timer that delays every reply is told.
    const std::optional<UsbAdapter> adapter =
        IsNetworkPortName(device) ? std::nullopt : FindUsbAdapter(KernelNameOf(device));
    if (adapter) {
        Note(device + " is " + AdapterWords(*adapter));
    }
    const int status = Diagnose(o, session, device);
    if (adapter) {
        if (const std::string advice = LatencyAdvice(*adapter); !advice.empty()) {
            Note(advice);
        }
    }
    return status;
}

}  // namespace cli
