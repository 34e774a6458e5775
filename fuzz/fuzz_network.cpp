// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway side of the link: network port names, and the Modbus TCP client fed requests
// and whatever the connection brings, and what it notes beside its bytes.
// Input: a name chunk, then records of an operation byte and a chunk: an even byte sends the
// chunk as a request (bit 1: with its CRC closed first), an odd one receives it.

#include "fuzz/FuzzSeeds.h"
#include "link/MbapFrames.h"
#include "link/ModbusFrames.h"
#include "link/NetworkPort.h"

namespace {

std::vector<FuzzBytes> Seeds() {
    const FuzzBytes request = {0x01, 0x03, 0x03, 0x00, 0x00, 0x13};
    return {
        FuzzWriter()
            .Chunk(FuzzBytes{'t', 'c', 'p', ':', '/', '/', '1', '0', '.', '0', '.', '0', '.', '7',
                             ':', '5', '0', '2'})
            .Byte(2)
            .Chunk(request)
            .Byte(1)
            .Chunk({0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x12, 0x34})
            .Bytes(),
        FuzzWriter()
            .Chunk(FuzzBytes{'r', 't', 'u', '+', 't', 'c', 'p', ':', '/', '/', '[', ':', ':',
                             '1', ']', ':', '1', '?', 'p', 'a', 'u', 's', 'e', '=', '5'})
            .Byte(2)
            .Chunk(request)
            .Byte(1)
            .Chunk({0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x0B, 0x00, 0x01, 0x00, 0x00,
                    0x00, 0x03, 0x01, 0x83, 0x0A})
            .Byte(1)
            .Chunk({0x00, 0x01, 0x00, 0x01, 0x00, 0xFF})
            .Bytes(),
    };
}

void CheckName(const std::string& name) {
    const std::optional<NetworkPort> port = ParseNetworkPort(name);
    // A network name that does not parse says what is wrong with it.
    FUZZ_CHECK(port.has_value() || !IsNetworkPortName(name) ||
               NetworkNameProblemOf(name) != NetworkNameProblem::None);
    if (!port) {
        FUZZ_CHECK(GatewayLabel(name).empty());
        return;
    }
    FUZZ_CHECK(NetworkNameProblemOf(name) == NetworkNameProblem::None);
    FUZZ_CHECK(IsNetworkPortName(name));
    FUZZ_CHECK(port->port != 0 && port->pauseMs <= kMaxNetworkPauseMs && !port->host.empty());
    // The label, behind its scheme, names the same gateway.
    const std::string scheme = port->framing == NetworkFraming::ModbusTcp ? "tcp://" : "rtu+tcp://";
    const std::optional<NetworkPort> again = ParseNetworkPort(scheme + GatewayLabel(name));
    FUZZ_CHECK(again && again->host == port->host && again->port == port->port &&
               again->framing == port->framing);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const FuzzBytes name = in.Chunk();
    CheckName(std::string(name.begin(), name.end()));

    MbapClient client;
    while (!in.Empty()) {
        const std::uint8_t operation = in.Byte();
        FuzzBytes chunk = in.Chunk();
        if ((operation & 1) == 0) {
            if ((operation & 2) != 0 && chunk.size() <= 254) {
                chunk.resize(chunk.size() + 2);
                AppendCrc(chunk.data(), static_cast<std::int16_t>(chunk.size() - 2));
            }
            const FuzzBytes adu = client.Request(chunk.data(), chunk.size());
            // The header in place of the address and the CRC.
            FUZZ_CHECK(adu.empty() || adu.size() == chunk.size() + 4);
            continue;
        }
        // At most the one reply awaited comes up, whole, with its own CRC.
        const FuzzBytes rtu = client.Receive(chunk.data(), chunk.size());
        if (!rtu.empty()) {
            FUZZ_CHECK(rtu.size() >= 4 && rtu.size() <= 256);
            FUZZ_CHECK(CrcHolds(rtu.data(), 0, static_cast<int>(rtu.size())));
        }
        // A late reply is a whole frame from the unit of the request it answers, which went
        // out; what a bad frame dropped is bounded.
        for (const LineNote& note : client.TakeNotes()) {
            if (note.kind == LineNote::Kind::LateReply) {
                FUZZ_CHECK(note.bytes.size() >= 4 && note.bytes.size() <= 256);
                FUZZ_CHECK(CrcHolds(note.bytes.data(), 0, static_cast<int>(note.bytes.size())));
                FUZZ_CHECK(CrcHolds(note.request.data(), 0, static_cast<int>(note.request.size())));
                FUZZ_CHECK(note.bytes[0] == note.request[0]);
            } else {
                FUZZ_CHECK(note.bytes.size() <= LineNote::kMaxNoteBytes);
            }
        }
    }
    return 0;
}
