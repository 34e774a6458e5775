// SPDX-License-Identifier: GPL-3.0-or-later
// metersim: a simulated meter on a pseudo-terminal, for the program and for other Modbus masters.

#include <arpa/inet.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meter/MeterMap.h"
#include "sim/JoinCommands.h"
#include "sim/MeterSimulator.h"
#include "sim/SimGateway.h"
#include "sim/SiteLoad.h"
#include "sim/WiringFaults.h"
#include "sim/WriteFaults.h"

namespace {

constexpr const char* kUsage =
    "usage: metersim [options]\n"
    "\n"
    "Simulates the power meter on a pseudo-terminal. Prints the device path on the first\n"
    "line of standard output and runs until SIGINT or SIGTERM.\n"
    "\n"
    "Options:\n"
    "  --address N[,N..]  slave address, 1..255 (1); several give several meters on the\n"
    "                     line, each with its own registers\n"
    "  --baud N           1200, 2400, 4800, 9600 or 19200 (9600)\n"
    "  --parity P         none (2 stop bits), odd or even (1 stop bit) (none)\n"
    "  --fault NAME[:N]   for the next N requests (default: all of them):\n"
    "                     silence, noise, late, split, badcrc, otheraddress, exception,\n"
    "                     portgone, echo (each request comes back before the reply)\n"
    "  --fault WIRING     a wiring fault of the site, for good; several may be given:\n"
    "                     ctreversed:X (phase X's CT reversed), ctswap:XY (the CTs of X and\n"
    "                     Y swapped), vreversed:X (X's voltage lead reversed), vmissing:X\n"
    "                     (X's voltage lead open), ptlow (a 10 kV site with the PT set ten\n"
    "                     times too small), lightload (tens of watts), export (power flows\n"
    "                     out); X is A, B or C; ctrotate:ABC (A's CT on B's input, B's on\n"
    "                     C's, C's on A's) or ctrotate:ACB (A's on C's, C's on B's, B's on A's)\n"
    "  --fault refuse:REG\n"
    "                     every write (function 6 or 16) that touches register REG (decimal\n"
    "                     or 0x hex, as the write addresses it) gets exception 4 and is not\n"
    "                     done; other requests are answered as ever\n"
    "  --fault forget:REG\n"
    "                     every write that touches REG is confirmed, but the old value stays\n"
    "  --load AMPS[@PF]   a steady load instead of the usual wandering one: AMPS secondary\n"
    "                     amperes at the meter (0..6.5) on every phase, at power factor PF:\n"
    "                     1, or 0..1 followed by L (lagging) or C (leading), e.g. 3@0.5L;\n"
    "                     without PF each phase keeps its usual one (0.87..0.95 lagging)\n"
    "  --load A=AMPS[@PF],B=AMPS[@PF],C=AMPS[@PF]\n"
    "                     the same phase by phase, naming each phase the wiring has: A and C\n"
    "                     on three-wire sites (B carries what they leave), A on 1p2w, A and\n"
    "                     B on 1p3w; not with --fault lightload\n"
    "  --wiring MODE      3p4w-unbalanced, 3p4w-balanced, 3p3w-unbalanced, 3p3w-balanced,\n"
    "                     1p2w or 1p3w: the meter's setting, and the site wired for it\n"
    "                     (3p4w-unbalanced)\n"
    "  --late-ms N        delay of a late reply and pause inside a split one (400)\n"
    "  --turnaround-ms N  pause before a reply (5)\n"
    "  --half-duplex      the line as an RS-485 pair: a reply that overlaps the host's\n"
    "                     request garbles both, and the request goes unheard\n"
    "  --rx-off-during-tx the host's adapter deaf while it sends: reply bytes sent while\n"
    "                     the host's request is on the wire are lost\n"
    "  --link PATH        make PATH a symbolic link to the device (removed on exit)\n"
    "  --tcp [HOST:]PORT  also serve the line over TCP, as an RS-485 gateway would, on\n"
    "                     HOST (127.0.0.1) and PORT (0: a free one); the first line of\n"
    "                     output is then the gateway's address, rtu+tcp://HOST:PORT\n"
    "  --mbap             with --tcp: Modbus TCP (tcp://HOST:PORT) instead of raw RTU\n"
    "  --fault drop[:N]   with --tcp: close the connection instead of passing on the next\n"
    "                     N requests\n"
    "  --fault close-after[:N]\n"
    "                     with --tcp: close the connection after sending each of the\n"
    "                     next N replies, as some gateways do\n"
    "  --join-every S     S seconds after address 1 is left (its meter moved away or left),\n"
    "                     a new meter joins there, at --baud and --parity\n"
    "  --join-count N     that many times (without it: without end)\n"
    "  --help             this text\n"
    "\n"
    "Commands on standard input, one a line: join [ADDR [BAUD [PARITY]]] (1 9600 none)\n"
    "adds a meter to the line and answers \"joined ADDR\"; leave ADDR takes the meters at\n"
    "ADDR away. Meters at one address all answer, and their replies collide.\n"
    "  --version          the version\n";

struct Options {
    MeterIdentity identity;
    std::vector<std::uint8_t> addresses{1};
    SimFault fault = SimFault::None;
    int faultCount = -1;
    WiringFaults wiringFaults;
    std::optional<std::string> loadText;
    std::optional<SiteLoad> load;
    WriteFaults writeFaults;
    std::uint8_t wiring = 0;
    int lateMs = 400;
    int turnaroundMs = 5;
    SimDuplex duplex = SimDuplex::Full;
    std::string link;
    // The gateway in front of the line.
    std::optional<std::uint16_t> tcpPort;
    std::string tcpHost = "127.0.0.1";
    bool mbap = false;
    int dropCount = 0;
    int closeAfterCount = 0;
    // Meters that join as the one before leaves address 1.
    std::optional<double> joinEverySeconds;
    int joinCount = -1;
};

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "3" or "3,17": distinct addresses 1..255.
std::optional<std::vector<std::uint8_t>> Addresses(std::string_view text) {
    std::vector<std::uint8_t> addresses;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<int> number = Number(text.substr(0, comma));
        if (!number || *number < 1 || *number > 255 ||
            std::find(addresses.begin(), addresses.end(), *number) != addresses.end()) {
            return std::nullopt;
        }
        addresses.push_back(static_cast<std::uint8_t>(*number));
        if (comma == std::string_view::npos) {
            return addresses;
        }
        text.remove_prefix(comma + 1);
    }
}

// "1502" or "0.0.0.0:1502".
bool TcpOption(std::string_view value, Options* options) {
    const std::size_t colon = value.rfind(':');
    const std::optional<int> port =
        Number(value.substr(colon == std::string_view::npos ? 0 : colon + 1));
    if (!port || *port < 0 || *port > 65535) {
        return false;
    }
    if (colon != std::string_view::npos) {
        options->tcpHost = std::string(value.substr(0, colon));
        in_addr parsed{};
        if (inet_pton(AF_INET, options->tcpHost.c_str(), &parsed) != 1) {
            return false;
        }
    }
    options->tcpPort = static_cast<std::uint16_t>(*port);
    return true;
}

std::optional<SimFault> FaultNamed(std::string_view name) {
    const struct {
        const char* name;
        SimFault fault;
    } faults[] = {
        {"none", SimFault::None},
        {"silence", SimFault::Silence},
        {"noise", SimFault::NoiseBefore},
        {"late", SimFault::Late},
        {"split", SimFault::Split},
        {"badcrc", SimFault::BadCrc},
        {"otheraddress", SimFault::OtherAddress},
        {"exception", SimFault::Exception},
        {"portgone", SimFault::PortGone},
        {"echo", SimFault::Echo},
    };
    for (const auto& f : faults) {
        if (name == f.name) {
            return f.fault;
        }
    }
    return std::nullopt;
}

bool Fail(const std::string& message) {
    std::fprintf(stderr, "metersim: %s\n", message.c_str());
    return false;
}

// Returns false after reporting a bad option; sets *help for --help, *version for --version.
bool Parse(int argc, char** argv, Options* options, bool* help, bool* version) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            *help = true;
            return true;
        }
        if (option == "--version") {
            *version = true;
            return true;
        }
        if (option == "--mbap") {
            options->mbap = true;
            continue;
        }
        if (option == "--half-duplex" || option == "--rx-off-during-tx") {
            const SimDuplex duplex =
                option == "--half-duplex" ? SimDuplex::HalfDuplex : SimDuplex::RxOffDuringTx;
            if (options->duplex != SimDuplex::Full && options->duplex != duplex) {
                return Fail("--half-duplex and --rx-off-during-tx are two kinds of line: one only");
            }
            options->duplex = duplex;
            continue;
        }
        if (i + 1 >= argc) {
            return Fail(std::string("unknown option or missing value: ") + argv[i]);
        }
        const std::string_view value = argv[++i];
        const auto number = Number(value);
        if (option == "--fault") {
            const FaultName write = AddWriteFault(value, &options->writeFaults);
            if (write == FaultName::Bad) {
                return Fail("--fault refuse: and forget: take a register, 0..65535 or 0x0..0xFFFF");
            }
            if (write == FaultName::Added) {
                continue;
            }
        }
        if (option == "--address") {
            const std::optional<std::vector<std::uint8_t>> addresses = Addresses(value);
            if (!addresses) {
                return Fail("--address takes 1..255, or several distinct ones separated by commas");
            }
            options->addresses = *addresses;
        } else if (option == "--baud") {
            if (!number || MeterModel::CodeOfBaud(*number) < 0) {
                return Fail("--baud takes 1200, 2400, 4800, 9600 or 19200");
            }
            options->identity.baud = *number;
        } else if (option == "--parity") {
            const int parity = value == "none" ? 0 : value == "odd" ? 1 : value == "even" ? 2 : -1;
            if (parity < 0) {
                return Fail("--parity takes none, odd or even");
            }
            options->identity.parity = parity;
        } else if (option == "--fault" && AddWiringFault(value, &options->wiringFaults)) {
            continue;
        } else if (option == "--wiring") {
            const std::optional<std::uint8_t> code = meter::WiringCodeOfName(value);
            if (!code) {
                return Fail(
                    "--wiring takes 3p4w-unbalanced, 3p4w-balanced, 3p3w-unbalanced, "
                    "3p3w-balanced, 1p2w or 1p3w");
            }
            options->wiring = *code;
        } else if (option == "--fault" && (value.substr(0, value.find(':')) == "drop" ||
                                           value.substr(0, value.find(':')) == "close-after")) {
            const auto colon = value.find(':');
            const std::string_view name = value.substr(0, colon);
            const std::optional<int> count =
                colon == std::string_view::npos ? -1 : Number(value.substr(colon + 1));
            if (!count || *count == 0 || *count < -1) {
                return Fail("--fault " + std::string(name) + " takes optionally :N with N > 0");
            }
            (name == "drop" ? options->dropCount : options->closeAfterCount) = *count;
        } else if (option == "--tcp") {
            if (!TcpOption(value, options)) {
                return Fail("--tcp takes a port 0..65535, optionally after an IPv4 address and :");
            }
        } else if (option == "--fault") {
            const auto colon = value.find(':');
            const auto fault = FaultNamed(value.substr(0, colon));
            std::optional<int> count = -1;
            if (colon != std::string_view::npos) {
                count = Number(value.substr(colon + 1));
            }
            if (!fault || !count || *count == 0 || *count < -1) {
                return Fail(
                    "--fault takes a fault name and optionally :N with N > 0, or a wiring "
                    "fault");
            }
            options->fault = *fault;
            options->faultCount = *count;
        } else if (option == "--late-ms" || option == "--turnaround-ms") {
            if (!number || *number < 0) {
                return Fail(std::string(option) + " takes a number of milliseconds");
            }
            (option == "--late-ms" ? options->lateMs : options->turnaroundMs) = *number;
        } else if (option == "--load") {
            options->loadText = std::string(value);
        } else if (option == "--join-every") {
            const std::string text(value);
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            if (value.empty() || *end != '\0' || !(seconds >= 0 && seconds <= 86400)) {
                return Fail("--join-every takes a number of seconds, 0..86400");
            }
            options->joinEverySeconds = seconds;
        } else if (option == "--join-count") {
            if (!number || *number < 1) {
                return Fail("--join-count takes a number of meters, 1 or more");
            }
            options->joinCount = *number;
        } else if (option == "--link") {
            options->link = value;
        } else {
            return Fail(std::string("unknown option: ") + std::string(option));
        }
    }
    if (!options->tcpPort &&
        (options->mbap || options->dropCount != 0 || options->closeAfterCount != 0)) {
        return Fail("--mbap, --fault drop and --fault close-after need --tcp");
    }
    // Checked once every option is in: what it takes depends on --wiring and the faults.
    if (options->loadText) {
        std::string error;
        options->load =
            ParseSiteLoad(*options->loadText, meter::WiringModeOfCode(options->wiring)->system,
                          options->wiringFaults, &error);
        if (!options->load) {
            return Fail(error);
        }
    }
    return true;
}

// Replaces an old link of ours, never a file that is something else.
bool MakeLink(const std::string& device, const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            return Fail(path + " exists and is not a symbolic link");
        }
        unlink(path.c_str());
    }
    if (symlink(device.c_str(), path.c_str()) != 0) {
        return Fail(path + ": " + std::strerror(errno));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails (EFBIG) instead of ending the meter.
    signal(SIGXFSZ, SIG_IGN);
    Options options;
    bool help = false;
    bool version = false;
    if (!Parse(argc, argv, &options, &help, &version)) {
        std::fputs("metersim --help lists the options\n", stderr);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (version) {
        std::fputs("metersim " METERSIM_VERSION "\n", stdout);
        return 0;
    }

    // Block the stop signals before the line thread exists, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<MeterIdentity> meters;
    std::string addressList;
    for (const std::uint8_t address : options.addresses) {
        MeterIdentity identity = options.identity;
        identity.address = address;
        meters.push_back(identity);
        // Appended piece by piece: GCC 12 sees a false overlap in "literal + string" (-Wrestrict).
        if (!addressList.empty()) {
            addressList += ',';
        }
        addressList += std::to_string(address);
    }
    MeterSimulator simulator(meters);
    simulator.SetLateDelayMs(options.lateMs);
    simulator.SetTurnaroundMs(options.turnaroundMs);
    simulator.SetDuplex(options.duplex);
    simulator.SetFault(options.fault, options.faultCount);
    // Every meter of the line alike, those that join later too.
    const auto setup = [&](MeterModel& model) {
        model.SetRegister(meter::kSystemBlock + meter::kSysWiring, options.wiring);
        model.SetWiringFaults(options.wiringFaults);
        model.SetLoad(options.load);
        model.SetWriteFaults(options.writeFaults);
    };
    for (std::size_t i = 0; i < simulator.MeterCount(); ++i) {
        simulator.WithModel(i, setup);
    }
    std::string error;
    if (!simulator.Start(&error)) {
        Fail("cannot open a pseudo-terminal: " + error);
        return 1;
    }
    if (!options.link.empty() && !MakeLink(simulator.DevicePath(), options.link)) {
        simulator.Stop();
        return 1;
    }
    std::unique_ptr<SimGateway> gateway;
    if (options.tcpPort) {
        gateway = std::make_unique<SimGateway>(
            simulator.DevicePath(), options.identity,
            options.mbap ? SimGateway::Framing::ModbusTcp : SimGateway::Framing::RtuOverTcp);
        gateway->SetDropFault(options.dropCount);
        gateway->SetCloseAfterFault(options.closeAfterCount);
        if (!gateway->Start(options.tcpHost, *options.tcpPort, &error)) {
            Fail("cannot serve over TCP: " + error);
            simulator.Stop();
            return 1;
        }
    }
    std::printf("%s\n", gateway ? gateway->Url().c_str() : simulator.DevicePath().c_str());
    std::fflush(stdout);
    JoinCommands joins(simulator, setup, stdout, stderr);
    if (options.joinEverySeconds) {
        MeterIdentity at = options.identity;
        at.address = 1;
        joins.JoinEvery(*options.joinEverySeconds, options.joinCount, at);
    }
    joins.Start(STDIN_FILENO);
    const char* parities[] = {"none", "odd", "even"};
    std::fprintf(stderr, "metersim: address %s, %d baud, parity %s\n", addressList.c_str(),
                 options.identity.baud, parities[options.identity.parity]);

    int signal = 0;
    while (sigwait(&stopSignals, &signal) != 0) {
    }
    joins.Stop();
    if (gateway) {
        gateway->Stop();
    }
    simulator.Stop();
    if (!options.link.empty()) {
        unlink(options.link.c_str());
    }
    return 0;
}
