// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl on a port another program holds, or may not open: it names the holder or the
// device's mode and ownership, leaves the other program's lock alone, and exits 3 in every
// command.

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

std::string LinkOf(const std::string& path) {
    char buf[512];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string CommOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// A program that takes no lock: `sleep` with the device on its descriptor 3.
class Holder {
public:
    explicit Holder(const std::string& device) {
        m_pid = fork();
        if (m_pid == 0) {
            execlp("bash", "bash", "-c", "exec 3<>\"$0\"; exec sleep 60", device.c_str(), nullptr);
            _exit(127);
        }
        const std::string fd = "/proc/" + std::to_string(m_pid) + "/fd/3";
        for (int i = 0; i < 500 && !(CommOf(m_pid) == "sleep" && LinkOf(fd) == device); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_ready = CommOf(m_pid) == "sleep" && LinkOf(fd) == device;
    }
    ~Holder() {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

std::unique_ptr<MeterSimulator> StartMeter() {
    auto sim = std::make_unique<MeterSimulator>(MeterIdentity{1, 9600, 0});
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    return sim;
}

// meterctl as an ordinary user: as root, dropped to "nobody" first.
CliRun MeterctlAsUser(const Args& args) {
    if (geteuid() != 0) {
        return Meterctl(args);
    }
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        setenv("XDG_DATA_HOME", "/tmp", 1);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(101);
        }
        CliProcess::Exec(args);
    }
    close(err[1]);
    CliRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
        run.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(err[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

TEST(CliBusyPort, AProgramHoldingThePortIsNamedInEveryCommand) {
    auto sim = StartMeter();
    Holder holder(sim->DevicePath());
    ASSERT_TRUE(holder.Ready());
    const std::string named = "it is in use by sleep (pid " + std::to_string(holder.Pid()) +
                              "); stop that program, or use another port";
    const Args commands[] = {{"read"},
                             {"diagnose"},
                             {"regs", "0", "2"},
                             {"watch", "--count", "1", "--interval", "300"},
                             {"scan", "--from", "1", "--to", "2"}};
    for (Args args : commands) {
        SCOPED_TRACE(args[0]);
        args.insert(args.end(), {"--port", sim->DevicePath()});
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
    }
    EXPECT_TRUE(sim->Heard().empty()) << "nothing went to the line";
}

TEST(CliBusyPort, FreeAgainOnceTheHolderHasGone) {
    auto sim = StartMeter();
    {
        Holder holder(sim->DevicePath());
        ASSERT_TRUE(holder.Ready());
        ASSERT_EQ(Meterctl({"read", "--port", sim->DevicePath()}).status, 3);
    }
    const CliRun run = Meterctl({"read", "--port", sim->DevicePath()});
    EXPECT_EQ(run.status, 0) << run.err;
}

// Another program's exclusive flag: meterctl refuses the port, and the flag is still set
// afterwards, also when meterctl runs as root (which the flag does not stop).
TEST(CliBusyPort, AnotherProgramsExclusiveLockStaysSet) {
    auto sim = StartMeter();
    int ask[2];
    int tell[2];
    ASSERT_EQ(pipe(ask), 0);
    ASSERT_EQ(pipe(tell), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Only the device and the two pipes stay open: the master side the simulator holds
        // would make this process the line's far end.
        const int fd = open(sim->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 || ioctl(fd, TIOCEXCL) != 0 || dup2(fd, 100) < 0 || dup2(ask[0], 101) < 0 ||
            dup2(tell[1], 102) < 0) {
            _exit(1);
        }
        close_range(3, 99, 0);
        close_range(103, ~0U, 0);
        char byte = 1;
        if (write(102, &byte, 1) != 1 || read(101, &byte, 1) != 1) {
            _exit(2);
        }
        int locked = 0;
        byte = ioctl(100, TIOCGEXCL, &locked) == 0 && locked != 0 ? 'L' : 'U';
        _exit(write(102, &byte, 1) == 1 ? 0 : 3);
    }
    close(ask[0]);
    close(tell[1]);
    char byte = 0;
    ASSERT_EQ(read(tell[0], &byte, 1), 1);

    const CliRun run = Meterctl({"read", "--port", sim->DevicePath()});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("cannot open " + sim->DevicePath() + ": it is in use by "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(pid " + std::to_string(child) + ")"), std::string::npos) << run.err;

    ASSERT_EQ(write(ask[1], &byte, 1), 1);
    ASSERT_EQ(read(tell[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'L') << "the holder's lock was cleared";
    int status = 0;
    waitpid(child, &status, 0);
    close(ask[1]);
    close(tell[0]);
    EXPECT_TRUE(sim->Heard().empty());
}

TEST(CliBusyPort, DiagnoseExits3ForEveryPortError) {
    auto sim = StartMeter();
    const std::string device = sim->DevicePath();
    struct Row {
        const char* name;
        std::string port;
        std::function<void()> arrange;
        bool asUser;
        std::vector<std::string> err;  // parts of stderr
    };
    std::vector<Row> rows = {
        {"missing",
         "/dev/no-such-meter-port",
         [] {},
         false,
         {"cannot open /dev/no-such-meter-port: no such device"}},
        {"mode 000",
         device,
         [&] { ASSERT_EQ(chmod(device.c_str(), 0), 0); },
         true,
         {"cannot open " + device + " (c--------- ",
          "): permission denied; joining a group will not help: an administrator must allow it"}},
    };
    // A group that may use it and a user not in it: only root can hand the device to dialout.
    const group* dialout = getgrnam("dialout");
    if (geteuid() == 0 && dialout != nullptr) {
        const gid_t gid = dialout->gr_gid;
        rows.push_back({"dialout, not a member",
                        device,
                        [&device, gid] {
                            ASSERT_EQ(chown(device.c_str(), 0, gid), 0);
                            ASSERT_EQ(chmod(device.c_str(), 0660), 0);
                        },
                        true,
                        {"(crw-rw---- root:dialout): permission denied; add yourself to the "
                         "dialout group (sudo usermod -aG dialout $USER) and log in again"}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        const Args args = {"diagnose", "--port", row.port};
        const CliRun run = row.asUser ? MeterctlAsUser(args) : Meterctl(args);
        EXPECT_EQ(run.status, 3) << run.err;
        for (const std::string& part : row.err) {
            EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        }
    }
}

}  // namespace
