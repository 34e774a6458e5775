// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// New meters given their addresses one after another, as meterctl assign and the window's
// 依次设置地址 run it: the rules both follow, no port and no words.
//
// Every meter comes at the same place (address 1 as delivered, or another) and leaves it once
// it has its new address. Two meters there would both take a write, so one is written only
// after it answered there alone: exactly one clean reply, nothing before or after it.

// What a settings read at the waiting place heard.
enum class Heard {
    Nothing,   // no byte: no meter there (yet)
    OneMeter,  // exactly one clean reply and nothing else
    Unclear,   // CRC errors, garbage, extra or missing bytes: two meters at one address?
};

// `count` bytes heard, a valid reply found at `found` (-1: none) of `replyLength` bytes.
Heard JudgeHeard(int count, int found, int replyLength);

class AddressRun {
public:
    // `count`: how many meters (none: until stopped). `firstAddress` 1..255.
    AddressRun(std::uint8_t firstAddress, std::optional<int> count);

    // What to do after a settings read at the waiting place.
    struct Step {
        enum class Kind {
            Wait,          // nothing new: read again
            TwoMeters,     // say so (once until the place is quiet or clean again)
            AlreadyGiven,  // the meter there got its address earlier in this run: say so once
            Write,         // give it `address`
        };
        Kind kind = Kind::Wait;
        std::uint8_t address = 0;
    };
    // `held`: the address the meter there holds, for a meter that answered alone.
    Step After(Heard heard, std::uint8_t held);

    // The meter was given `address` (proved or not): the next one gets the next address.
    void Given(std::uint8_t address);
    // The address the next meter gets; none when the run is done.
    std::optional<std::uint8_t> NextAddress() const;
    bool Done() const { return !NextAddress(); }
    bool GivenEarlier(std::uint8_t address) const;
    const std::vector<std::uint8_t>& Addresses() const { return m_given; }

private:
    std::uint8_t m_first;
    std::optional<int> m_count;
    std::vector<std::uint8_t> m_given;
    // What was last said, so a place that stays as it is is told of once.
    Step::Kind m_said = Step::Kind::Wait;
};
