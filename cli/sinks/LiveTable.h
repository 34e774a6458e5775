// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/sinks/WatchSink.h"

namespace cli {

// watch's view for a person at a terminal while the records go to a file or a pipe: a line
// per meter (its address, the time of its last poll, ok or why not, voltage, current and
// power of phase A and the total, polls and failures), redrawn in place with plain ANSI
// cursor movement. It writes to its own descriptor only, never among the records.
class LiveTable : public WatchSink {
public:
    LiveTable(int fd, const std::vector<std::uint8_t>& addresses);

    void Polled(const WatchEvent& event) override;
    // The table stays on the screen as it last was; what follows goes below it.
    void Finished() override;
    // Takes the table off the screen, so that a message can take its place; the next poll
    // draws it again below the message.
    void StepAside();

    // The lines as drawn, each cut to `width` columns; for the tests.
    std::vector<std::string> Lines(std::size_t width) const;

private:
    struct Row {
        std::uint8_t address = 0;
        std::string time = "-";
        std::string result = "not yet polled";
        std::string voltage = "-";
        std::string current = "-";
        std::string power = "-";
        long long polls = 0;
        long long failures = 0;
    };

    void Draw();

    int m_fd;
    std::vector<Row> m_rows;
    int m_drawn = 0;  // lines on the screen above the cursor
};

// Whether watch shows the table, and on which descriptor: stdout when the records go to a
// file and stdout is a terminal, else stderr when it is one and the records do not go to
// that same terminal; -1 for none.
int LiveTableDescriptor(bool recordsToFile);

}  // namespace cli
