// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real mosquitto broker started on a free loopback port, and a subscriber on it through
// libmosquitto: for the tests and benches of watch --mqtt. The broker can be killed and
// started again on the same port.

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline const char* const kMosquittoPath = "/usr/sbin/mosquitto";

inline bool HaveMosquitto() {
    return access(kMosquittoPath, X_OK) == 0;
}

// A loopback port nothing listens on just now.
inline int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    close(fd);
    return ntohs(addr.sin_port);
}

inline bool PortAnswers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// A folder of the test's own, removed at the end.
struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/mm-mqtt-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
};

class MosquittoBroker {
public:
    // `listeners` is the listener part of the configuration, given the port; the default is
    // an anonymous plain listener. The broker keeps its state in the folder across restarts
    // when stopped with SIGTERM, so a subscriber's persistent session outlives an outage.
    explicit MosquittoBroker(std::function<std::string(int)> listeners = {}) : m_port(FreePort()) {
        const std::string body =
            listeners ? listeners(m_port)
                      : "listener " + std::to_string(m_port) + " 127.0.0.1\nallow_anonymous true\n";
        // Started by root, mosquitto would become its own user and not read the test's files.
        const passwd* me = getpwuid(geteuid());
        std::ofstream(m_folder.File("mosquitto.conf"))
            << body << "user " << (me != nullptr ? me->pw_name : "root")
            << "\npersistence true\npersistence_location " << m_folder.path << "/\nlog_dest file "
            << m_folder.File("mosquitto.log") << "\n";
    }
    ~MosquittoBroker() { Kill(SIGKILL); }

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    const TempFolder& Folder() const { return m_folder; }

    bool Start() {
        m_pid = fork();
        if (m_pid == 0) {
            // Its log goes to the file; the warning of a broker run by root is noise here.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(kMosquittoPath, kMosquittoPath, "-c", m_folder.File("mosquitto.conf").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (PortAnswers(m_port)) {
                return true;
            }
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A signal that does not end it (SIGSTOP, SIGCONT).
    void Send(int signal) const {
        if (m_pid > 0) {
            kill(m_pid, signal);
        }
    }

    void Kill(int signal) {
        if (m_pid > 0) {
            kill(m_pid, signal);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    std::string Log() const {
        std::ifstream in(m_folder.File("mosquitto.log"));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    TempFolder m_folder;
    int m_port;
    pid_t m_pid = -1;
};

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

// Subscribes to `filter` with QoS 1 and keeps every message. With a `clientId`, the session
// is persistent: what the broker queued while the subscriber was away comes when it is back.
class MqttSubscriber {
public:
    MqttSubscriber(int port, std::string filter, const std::string& clientId = {})
        : m_filter(std::move(filter)) {
        mosquitto_lib_init();
        m_mosq =
            mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), clientId.empty(), this);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void* self, int rc) {
            auto* s = static_cast<MqttSubscriber*>(self);
            if (rc == 0) {
                mosquitto_subscribe(m, nullptr, s->m_filter.c_str(), 1);
            }
        });
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto*, void* self, int, int, const int*) {
            auto* s = static_cast<MqttSubscriber*>(self);
            std::lock_guard lock(s->m_mutex);
            s->m_subscribed = true;
            s->m_changed.notify_all();
        });
        mosquitto_message_callback_set(
            m_mosq, [](mosquitto*, void* self, const mosquitto_message* m) {
                auto* s = static_cast<MqttSubscriber*>(self);
                std::lock_guard lock(s->m_mutex);
                s->m_messages.push_back({m->topic,
                                         std::string(static_cast<const char*>(m->payload),
                                                     static_cast<std::size_t>(m->payloadlen)),
                                         m->retain});
                s->m_changed.notify_all();
            });
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        mosquitto_connect(m_mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_mosq);
    }
    ~MqttSubscriber() {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }

    bool WaitSubscribed() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_subscribed; });
    }

    // Until `done` holds for the messages so far, at most `timeout`.
    bool WaitFor(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return done(m_messages); });
    }

    std::vector<ReceivedMessage> Messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

    // The messages on one topic, in the order they came.
    std::vector<ReceivedMessage> On(const std::string& topic) {
        std::vector<ReceivedMessage> out;
        for (const ReceivedMessage& m : Messages()) {
            if (m.topic == topic) {
                out.push_back(m);
            }
        }
        return out;
    }

private:
    std::string m_filter;
    mosquitto* m_mosq = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_subscribed = false;
    std::vector<ReceivedMessage> m_messages;
};

// How far a plain number may be from the value it was written from: half a step of its last
// decimal.
inline double HalfLastDigit(const std::string& number) {
    const std::size_t point = number.find('.');
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

// How many of the messages are on `topic`.
inline std::size_t CountOn(const std::vector<ReceivedMessage>& messages, const std::string& topic) {
    std::size_t n = 0;
    for (const ReceivedMessage& m : messages) {
        n += m.topic == topic ? 1 : 0;
    }
    return n;
}
