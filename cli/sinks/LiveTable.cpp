// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/LiveTable.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/sinks/OutputRows.h"

namespace cli {

namespace {

// The local time of day of an ISO 8601 time, "14:05:09" of "2025-03-07T14:05:09.015+01:00".
std::string TimeOfDay(const std::string& iso) {
    const std::size_t t = iso.find('T');
    return t == std::string::npos ? iso : iso.substr(t + 1, 8);
}

std::string TextOf(const meter::Reading& reading, const char* key) {
    const Measurement* m = reading.Find(key);
    return m != nullptr ? m->text : "-";
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;  // a view only: nothing to do when the terminal is gone
        }
        done += static_cast<std::size_t>(n);
    }
}

std::size_t TerminalWidth(int fd) {
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

}  // namespace

LiveTable::LiveTable(int fd, const std::vector<std::uint8_t>& addresses) : m_fd(fd) {
    for (const std::uint8_t address : addresses) {
        Row row;
        row.address = address;
        m_rows.push_back(row);
    }
}

void LiveTable::Polled(const WatchEvent& event) {
    for (Row& row : m_rows) {
        if (row.address != event.address || event.poll == nullptr) {
            continue;
        }
        const WatchPoll& poll = *event.poll;
        ++row.polls;
        row.time = TimeOfDay(event.time);
        if (poll.reading) {
            row.result = "ok";
            row.voltage = TextOf(*poll.reading, "voltage_a");
            row.current = TextOf(*poll.reading, "current_a");
            row.power = TextOf(*poll.reading, "active_power_total");
        } else {
            ++row.failures;
            row.result = poll.reasonKey;
            if (event.backoff.count() > 0) {
                row.result += ", next " + std::to_string(event.backoff.count()) + " s";
            }
        }
    }
    Draw();
}

void LiveTable::Finished() {
    m_drawn = 0;
}

void LiveTable::StepAside() {
    if (m_drawn > 0) {
        WriteAll(m_fd, "\033[" + std::to_string(m_drawn) + "A\r\033[J");
        m_drawn = 0;
    }
}

std::vector<std::string> LiveTable::Lines(std::size_t width) const {
    const auto line = [width](const std::vector<std::pair<std::string, std::size_t>>& cells) {
        std::string text;
        for (const auto& [cell, cellWidth] : cells) {
            text += cellWidth == 0 ? cell : PadRight(cell, cellWidth);
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        return text.substr(0, width);
    };
    std::vector<std::string> lines{line({{"addr", 6},
                                         {"time", 10},
                                         {"result", 20},
                                         {"U a", 11},
                                         {"I a", 11},
                                         {"P total", 11},
                                         {"polls/failed", 0}})};
    for (const Row& row : m_rows) {
        lines.push_back(
            line({{PadLeft(std::to_string(row.address), 4), 6},
                  {row.time, 10},
                  {row.result.substr(0, 19), 20},
                  {row.voltage, 11},
                  {row.current, 11},
                  {row.power, 11},
                  {std::to_string(row.polls) + "/" + std::to_string(row.failures), 0}}));
    }
    return lines;
}

void LiveTable::Draw() {
    // Each line cut short of the terminal's width, so that none wraps and the count of lines
    // to go back up holds.
    const std::size_t width = TerminalWidth(m_fd);
    std::string text = m_drawn > 0 ? "\033[" + std::to_string(m_drawn) + "A" : "";
    const std::vector<std::string> lines = Lines(width > 1 ? width - 1 : width);
    for (const std::string& line : lines) {
        text += "\r\033[2K" + line + "\n";
    }
    WriteAll(m_fd, text);
    m_drawn = static_cast<int>(lines.size());
}

int LiveTableDescriptor(bool recordsToFile) {
    if (recordsToFile && isatty(STDOUT_FILENO) != 0) {
        return STDOUT_FILENO;
    }
    // Records on a terminal are the view already.
    const bool recordsOnTerminal = !recordsToFile && isatty(STDOUT_FILENO) != 0;
    return !recordsOnTerminal && isatty(STDERR_FILENO) != 0 ? STDERR_FILENO : -1;
}

}  // namespace cli
