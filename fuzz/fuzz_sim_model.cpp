// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's register model fed requests, time steps and register writes in any order:
// every reply is a closed frame from the meter's address, and time never makes a value
// undefined.
// Input: operations, each a byte (low two bits: 0 request, 1 time step, 2 register write,
// 3 commit / release / freeze) followed by its operands: a request as a length-prefixed
// chunk, a time step as 8 bytes of a double, a register write as two 16-bit words.

#include <bit>
#include <cstring>

#include "fuzz/FuzzSeeds.h"
#include "link/ModbusFrames.h"
#include "sim/MeterModel.h"
#include "tests/support/WorkedFrames.h"

namespace {

FuzzBytes Step(double seconds) {
    const auto bits = std::bit_cast<std::uint64_t>(seconds);
    FuzzWriter step;
    step.Byte(1);
    for (int i = 7; i >= 0; --i) {
        step.Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return step.Bytes();
}

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    FuzzWriter all;
    for (const WorkedFrame& frame : WorkedFrames()) {
        const FuzzBytes one = FuzzWriter().Byte(0).Chunk(ParseHex(frame.hex)).Bytes();
        seeds.push_back(one);
        all.Raw(one).Byte(3);
    }
    seeds.push_back(all.Bytes());
    FuzzWriter time;
    time.Raw(Step(1e300)).Raw(Step(86400.0)).Raw(Step(-0.0)).Raw(Step(3600.0));
    time.Byte(2).Word(0x0022).Word(0xFFFF).Raw(Step(7200.0));
    time.Byte(0).Chunk(WorkedBytes("poll measurement block"));
    seeds.push_back(time.Bytes());
    return seeds;
}

void CheckReply(const FuzzBytes& request, const FuzzBytes& reply, std::uint8_t address) {
    FUZZ_CHECK(reply.size() >= 5 && reply.size() <= 255);
    FUZZ_CHECK(reply[0] == address && request[0] == address);
    FUZZ_CHECK(reply[1] == request[1] || reply[1] == (request[1] | 0x80));
    const auto n = static_cast<std::int16_t>(reply.size());
    FUZZ_CHECK(FindResponse(reply.data(), n, reply[1], reply[0], n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    MeterModel meter;
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        switch (op & 3) {
            case 0: {
                // Exactly the request's bytes on the heap: a read past them is caught.
                const FuzzBytes request = in.Chunk();
                const int length = MeterModel::RequestLength(request.data(), request.size());
                FUZZ_CHECK(length >= -1 && length <= 13 + 255);
                const std::uint8_t address = meter.Identity().address;
                if (const auto reply = meter.Handle(request.data(), request.size())) {
                    FUZZ_CHECK(length == static_cast<int>(request.size()));
                    CheckReply(request, *reply, address);
                }
                if ((op & 4) != 0) {
                    meter.CommitPending();
                }
                break;
            }
            case 1: {
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i) {
                    bits = bits << 8 | in.Byte();
                }
                meter.Advance(std::bit_cast<double>(bits));
                break;
            }
            case 2: {
                const std::uint16_t reg = in.Word();
                meter.SetRegister(reg, in.Word());
                break;
            }
            default:
                if ((op & 4) != 0) {
                    meter.ReleaseRegisters();
                }
                meter.SetFrozen((op & 8) != 0);
                meter.CommitPending();
                break;
        }
        for (int e = 0; e < 4; ++e) {
            (void)meter.Energy(e);  // a float-to-int conversion of every total
        }
    }
    return 0;
}
