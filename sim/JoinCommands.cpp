// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/JoinCommands.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <vector>

namespace {

// How often the schedule looks whether address 1 is free: well below a person's pace.
constexpr int kLookEveryMs = 10;

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::optional<int> Whole(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

JoinCommand ParseJoinCommand(std::string_view line) {
    JoinCommand command;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || (words[0] != "join" && words[0] != "leave")) {
        command.error = "commands: join [ADDR [BAUD [PARITY]]], leave ADDR";
        return command;
    }
    const bool join = words[0] == "join";
    if ((join && words.size() > 4) || (!join && words.size() != 2)) {
        command.error = join ? "join takes [ADDR [BAUD [PARITY]]]" : "leave takes ADDR";
        return command;
    }
    if (words.size() > 1) {
        const std::optional<int> address = Whole(words[1]);
        if (!address || *address < 1 || *address > 255) {
            command.error = "an address is 1..255";
            return command;
        }
        command.identity.address = static_cast<std::uint8_t>(*address);
    }
    if (words.size() > 2) {
        const std::optional<int> baud = Whole(words[2]);
        if (!baud || MeterModel::CodeOfBaud(*baud) < 0) {
            command.error = "a baud rate is 1200, 2400, 4800, 9600 or 19200";
            return command;
        }
        command.identity.baud = *baud;
    }
    if (words.size() > 3) {
        const std::string_view p = words[3];
        const int parity = p == "none" ? 0 : p == "odd" ? 1 : p == "even" ? 2 : -1;
        if (parity < 0) {
            command.error = "a parity is none, odd or even";
            return command;
        }
        command.identity.parity = parity;
    }
    command.kind = join ? JoinCommand::Kind::Join : JoinCommand::Kind::Leave;
    return command;
}

JoinCommands::JoinCommands(MeterSimulator& simulator, std::function<void(MeterModel&)> setup,
                           std::FILE* out, std::FILE* err)
    : m_simulator(simulator), m_setup(std::move(setup)), m_out(out), m_err(err) {}

JoinCommands::~JoinCommands() {
    Stop();
}

void JoinCommands::JoinEvery(double seconds, int count, const MeterIdentity& at) {
    m_everySeconds = seconds;
    m_joinsLeft = count;
    m_joinAt = at;
}

void JoinCommands::Start(int fd) {
    if (m_thread.joinable() || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_thread = std::thread([this, fd] { Loop(fd); });
}

void JoinCommands::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    const char one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake[1], &one, 1);
    m_thread.join();
    close(m_wake[0]);
    close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
}

void JoinCommands::Joined(const MeterIdentity& identity) {
    m_simulator.Join(identity, m_setup);
    std::fprintf(m_out, "joined %d\n", identity.address);
    std::fflush(m_out);
}

void JoinCommands::Run(std::string_view line) {
    if (Words(line).empty()) {
        return;
    }
    const JoinCommand command = ParseJoinCommand(line);
    switch (command.kind) {
        case JoinCommand::Kind::Join:
            Joined(command.identity);
            break;
        case JoinCommand::Kind::Leave: {
            const int left = m_simulator.Leave(command.identity.address);
            std::fprintf(m_out, left > 0 ? "left %d\n" : "no meter at %d\n",
                         command.identity.address);
            std::fflush(m_out);
            break;
        }
        case JoinCommand::Kind::Bad:
            std::fprintf(m_err, "metersim: %s\n", command.error.c_str());
            std::fflush(m_err);
            break;
    }
}

void JoinCommands::Loop(int fd) {
    using Clock = std::chrono::steady_clock;
    std::string pending;
    bool reading = fd >= 0;
    bool heldBefore = m_simulator.MetersAt(m_joinAt.address) > 0;
    bool joinDue = false;
    Clock::time_point joinAt{};
    for (;;) {
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {reading ? fd : -1, POLLIN, 0}};
        const bool scheduled = m_everySeconds && m_joinsLeft != 0;
        if (poll(fds, 2, scheduled ? kLookEveryMs : -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents != 0) {
            char buffer[512];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                reading = false;
            } else {
                pending.append(buffer, static_cast<std::size_t>(n));
            }
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Run(std::string_view(pending).substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        if (!scheduled) {
            continue;
        }
        const bool held = m_simulator.MetersAt(m_joinAt.address) > 0;
        if (heldBefore && !held) {
            joinDue = true;
            joinAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(*m_everySeconds));
        }
        heldBefore = held;
        if (joinDue && Clock::now() >= joinAt) {
            joinDue = false;
            Joined(m_joinAt);
            heldBefore = true;
            if (m_joinsLeft > 0) {
                --m_joinsLeft;
            }
        }
    }
}
