// SPDX-License-Identifier: GPL-3.0-or-later
// The places a search tries after address 1: where the journal says meters on this port were,
// from lines written as the programs write them and read back as the reader reads them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Journal.h"
#include "core/JournalPlaces.h"
#include "core/JournalReader.h"
#include "meter/MeterMap.h"

namespace {

JournalWrite Write(const std::string& port, const std::string& line, int address,
                   const std::string& kind, const std::string& value, bool confirmed) {
    JournalWrite write;
    write.port = port;
    write.line = line;
    write.address = address;
    write.kind = kind;
    write.value = {value, kind != "parity"};
    write.confirmed = confirmed;
    write.reason = confirmed ? "" : "no-reply";
    return write;
}

meter::SettingsBlock Settings(int address, int baud, int parity) {
    meter::SettingsBlock block;
    block.address = static_cast<std::uint8_t>(address);
    block.baudCode = static_cast<std::uint8_t>(*meter::BaudCode(baud));
    block.parityCode = static_cast<std::uint8_t>(*meter::ParityCode(parity));
    return block;
}

TEST(JournalPlaces, WhereMetersOnThisPortWere) {
    const std::string port = "/dev/ttyUSB0";
    std::vector<JournalWrite> writes = {
        Write(port, "9600,N,8,2", 5, "pt", "100", true),
        Write("/dev/ttyUSB1", "9600,N,8,2", 9, "pt", "100", true),
        Write(port, "4800,E,8,1", 17, "address", "23", true),
        Write(port, "19200,N,8,2", 3, "baud", "2400", true),
        Write(port, "9600,N,8,2", 5, "parity", "even", false),
        Write(port, "9600,N,8,2", 40, "ct", "5", true),
    };
    writes[5].after = Settings(41, 1200, 1);  // what the meter held then wins over the ask
    JournalContents journal;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const auto entry =
            ParseJournalLine(JournalWriteLine("id" + std::to_string(i), "meterctl", writes[i]));
        ASSERT_TRUE(entry.has_value()) << i;
        journal.entries.push_back(*entry);
    }
    const std::vector<SweepPlace> expected = {
        {{1200, 1}, 41}, {{9600, 0}, 40},  // newest first: after, then where it was sent
        {{9600, 0}, 5},                    // not confirmed: only where it went
        {{2400, 0}, 3},  {{19200, 0}, 3}, {{4800, 2}, 23}, {{4800, 2}, 17},
    };
    EXPECT_EQ(JournalPlaces(journal, port), expected);
    EXPECT_TRUE(JournalPlaces(journal, "/dev/ttyS0").empty());
    EXPECT_TRUE(JournalPlaces(JournalContents{}, port).empty());
}

}  // namespace
