// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortHolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// The slaves of Unix 98 pseudo-terminals: one major number, the index as the minor.
constexpr unsigned kPtySlaveMajor = 136;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') {
            names.emplace_back(e->d_name);
        }
    }
    ::closedir(d);
    return names;
}

std::optional<int> Number(const std::string& text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return text.size() <= 9 ? std::optional<int>(std::atoi(text.c_str())) : std::nullopt;
}

std::string LinkTarget(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The index of the pseudo-terminal a master descriptor drives, from its fdinfo.
std::optional<int> MasterIndex(const std::string& fdinfo) {
    std::ifstream in(fdinfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("tty-index:", 0) == 0) {
            return std::atoi(line.c_str() + 10);
        }
    }
    return std::nullopt;
}

std::string CommandOf(const std::string& processDir) {
    std::ifstream comm(processDir + "/comm");
    std::string name;
    std::getline(comm, name);
    if (!name.empty()) {
        return name;
    }
    // A process without a comm file (a fixture, an older kernel): its first argument.
    std::ifstream cmdline(processDir + "/cmdline");
    std::getline(cmdline, name, '\0');
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::vector<PortHolder> FindPortHolders(const std::string& device, const std::string& procRoot,
                                        int selfPid) {
    std::vector<PortHolder> holders;
    struct stat target {};
    if (::stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) {
        return holders;
    }
    const bool pty = ::major(target.st_rdev) == kPtySlaveMajor;
    const int ptyIndex = static_cast<int>(::minor(target.st_rdev));
    for (const std::string& entry : Entries(procRoot)) {
        const std::optional<int> pid = Number(entry);
        if (!pid || *pid == selfPid) {
            continue;
        }
        const std::string processDir = procRoot + "/" + entry;
        bool holds = false;
        bool drivesMaster = false;
        for (const std::string& fd : Entries(processDir + "/fd")) {
            const std::string link = processDir + "/fd/" + fd;
            // Only device nodes are examined: a stat through a descriptor on a network file
            // system could hang.
            const std::string to = LinkTarget(link);
            if (to.rfind("/dev/", 0) != 0) {
                continue;
            }
            struct stat open {};
            if (::stat(link.c_str(), &open) != 0 || !S_ISCHR(open.st_mode)) {
                continue;
            }
            if (open.st_rdev == target.st_rdev) {
                holds = true;
            } else if (pty && (to == "/dev/ptmx" || to == "/dev/pts/ptmx") &&
                       MasterIndex(processDir + "/fdinfo/" + fd) == ptyIndex) {
                drivesMaster = true;
            }
        }
        if (holds && !drivesMaster) {
            holders.push_back({*pid, CommandOf(processDir)});
        }
    }
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::vector<PortHolder> FindPortHolders(const std::string& device) {
    return FindPortHolders(device, "/proc", static_cast<int>(::getpid()));
}
