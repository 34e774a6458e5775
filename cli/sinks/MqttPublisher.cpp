// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MqttPublisher.h"

#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "cli/commands/CommandSupport.h"
#include "cli/sinks/MqttQueue.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Messages sent and not yet acknowledged; enough for a few polls' worth in one round trip.
constexpr std::size_t kWindow = 128;
constexpr milliseconds kFirstPause{250};
constexpr milliseconds kLongestPause{8000};
// A broker that takes the connection but does not answer it within this is given up.
constexpr milliseconds kConnackWait{10000};
constexpr int kKeepAliveSeconds = 30;
// How long the end waits for the thread: enough to leave a connect that is being answered.
constexpr milliseconds kJoinWait{3000};

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

struct MqttPublisher::State {
    State(MqttConnection c, std::string m, std::vector<MqttMessage> g)
        : connection(std::move(c)),
          meter(std::move(m)),
          greeting(std::move(g)),
          queue(connection.queueBound),
          wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~State() {
        if (wake >= 0) {
            close(wake);
        }
    }

    void Run();
    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake, &one, sizeof one);
    }
    // True when the thread should end: told to stop, or finishing past its time.
    bool Ending();
    // Sleeps until `until`; false when the thread should end instead (finishing while the
    // broker is away ends at once).
    bool Pause(Clock::time_point until);
    bool Connect();
    void Drop(const std::string& why);
    void SendWaiting();
    void Turn(milliseconds timeout);
    void Say(const std::string& text);
    // Publishes the retained status.
    void SayStatus(bool online);
    void SayUnreachable(const std::string& why);

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);

    const MqttConnection connection;
    const std::string meter;
    const std::vector<MqttMessage> greeting;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    MqttQueue queue;
    bool finishing = false;
    bool stop = false;
    bool exited = false;
    bool dropSaid = false;
    // The owner is gone: a thread left behind says nothing more.
    std::atomic<bool> silent = false;
    Clock::time_point finishBy;
    bool wantOnline = true;  // what the status should say
    const int wake;

    // The thread's own.
    mosquitto* mosq = nullptr;
    bool connected = false;  // the broker accepted the connection
    bool everConnected = false;
    bool lost = false;
    std::string lostWhy;
    Clock::time_point connectStarted;
    std::unordered_map<int, MqttQueue::Position> inFlight;
    int offlineMid = -1;
    bool offlineAcked = false;
    bool saidOnline = false;  // what the status last said on this connection
    std::string lastSaid;
};

void MqttPublisher::State::Say(const std::string& text) {
    if (text != lastSaid && !silent) {
        Note("mqtt " + meter + ": " + text);
        lastSaid = text;
    }
}

void MqttPublisher::State::SayStatus(bool online) {
    const MqttMessage status = MqttStatusMessage(meter, online);
    mosquitto_publish(mosq, nullptr, status.topic.c_str(), static_cast<int>(status.payload.size()),
                      status.payload.data(), 1, true);
    saidOnline = online;
}

void MqttPublisher::State::SayUnreachable(const std::string& why) {
    Say("cannot reach the broker at " + connection.broker.Text() + " (" + why +
        "); keeping up to " + std::to_string(connection.queueBound) + " records and trying again");
}

bool MqttPublisher::State::Ending() {
    std::lock_guard lock(mutex);
    return stop || (finishing && Clock::now() >= finishBy);
}

bool MqttPublisher::State::Pause(Clock::time_point until) {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stop || finishing) {
                return false;
            }
        }
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            return true;
        }
        pollfd fd{wake, POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(wake, &count, sizeof count);
    }
}

bool MqttPublisher::State::Connect() {
    InitLibrary();
    const std::string client = "metermonitor-" + meter;
    mosq = mosquitto_new(client.c_str(), true, this);
    if (mosq == nullptr) {
        Say("cannot make an MQTT client: " + std::string(std::strerror(errno)));
        return false;
    }
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // A record is 35 small packets: Nagle's wait for the first one's ACK would hold the rest.
    mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
    // No limit of the library's: the window here is the only one, and a lost connection takes
    // the library's queue with it, so nothing is sent twice over by two queues.
    mosquitto_max_inflight_messages_set(mosq, 0);
    const std::string status = MqttStatusTopic(meter);
    mosquitto_will_set(mosq, status.c_str(), static_cast<int>(std::strlen(kMqttOffline)),
                       kMqttOffline, 1, true);
    if (connection.login) {
        mosquitto_username_pw_set(mosq, connection.login->username.c_str(),
                                  connection.login->password.c_str());
    }
    if (connection.broker.tls) {
        const bool own = !connection.caFile.empty();
        const int rc =
            mosquitto_tls_set(mosq, own ? connection.caFile.c_str() : nullptr,
                              own ? nullptr : "/etc/ssl/certs", nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            Say(std::string("cannot use the CA certificates: ") + mosquitto_strerror(rc));
            mosquitto_destroy(mosq);
            mosq = nullptr;
            return false;
        }
    }
    mosquitto_connect_callback_set(mosq, OnConnect);
    mosquitto_disconnect_callback_set(mosq, OnDisconnect);
    mosquitto_publish_callback_set(mosq, OnPublish);
    const int rc = mosquitto_connect(mosq, connection.broker.host.c_str(), connection.broker.port,
                                     kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        const std::string why =
            rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
        mosquitto_destroy(mosq);
        mosq = nullptr;
        SayUnreachable(why);
        return false;
    }
    lost = false;
    connectStarted = Clock::now();
    return true;
}

void MqttPublisher::State::Drop(const std::string& why) {
    mosquitto_destroy(mosq);
    mosq = nullptr;
    std::lock_guard lock(mutex);
    if (connected) {
        lastSaid.clear();
        Say("lost the broker at " + connection.broker.Text() + " (" + why + "); keeping up to " +
            std::to_string(connection.queueBound) + " records and reconnecting");
    } else {
        SayUnreachable(why);  // a TLS handshake or a login that failed after the connect
    }
    connected = false;
    inFlight.clear();
    offlineMid = -1;
    queue.Rewind();
}

void MqttPublisher::State::OnConnect(mosquitto* mosq, void* self, int rc) {
    auto* s = static_cast<State*>(self);
    if (rc != 0) {
        s->lost = true;
        s->lostWhy = std::string("it refused the connection: ") + mosquitto_connack_string(rc);
        return;
    }
    for (const MqttMessage& m : s->greeting) {
        mosquitto_publish(mosq, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()),
                          m.payload.data(), 1, m.retain);
    }
    std::unique_lock lock(s->mutex);
    const bool online = s->wantOnline;
    lock.unlock();
    s->SayStatus(online);
    lock.lock();
    s->connected = true;
    s->dropSaid = false;
    const std::size_t waiting = s->queue.Size();
    s->lastSaid.clear();
    s->Say(std::string(s->everConnected ? "reconnected to " : "connected to ") +
           s->connection.broker.Text() +
           (waiting > 0 ? "; sending " + std::to_string(waiting) + " waiting records" : ""));
    s->everConnected = true;
}

void MqttPublisher::State::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* s = static_cast<State*>(self);
    if (!s->lost) {
        s->lost = true;
        s->lostWhy = rc == MOSQ_ERR_CONN_LOST ? "the connection was lost" : mosquitto_strerror(rc);
    }
}

void MqttPublisher::State::OnPublish(mosquitto*, void* self, int mid) {
    auto* s = static_cast<State*>(self);
    std::lock_guard lock(s->mutex);
    if (mid == s->offlineMid) {
        s->offlineAcked = true;
        return;
    }
    const auto it = s->inFlight.find(mid);
    if (it == s->inFlight.end()) {
        return;  // the greeting
    }
    const std::uint64_t before = s->queue.Delivered();
    s->queue.Acked(it->second);
    s->inFlight.erase(it);
    if (s->queue.Delivered() != before) {
        s->changed.notify_all();
    }
}

void MqttPublisher::State::SendWaiting() {
    for (;;) {
        MqttMessage message;
        MqttQueue::Position position;
        {
            std::lock_guard lock(mutex);
            const std::optional<MqttQueue::Position> next = queue.Next();
            if (!connected || inFlight.size() >= kWindow || !next) {
                return;
            }
            position = *next;
            message = MqttRecordMessage(meter, *queue.Record(position.record), position.message);
            queue.Sent();
        }
        int mid = 0;
        const int rc = mosquitto_publish(mosq, &mid, message.topic.c_str(),
                                         static_cast<int>(message.payload.size()),
                                         message.payload.data(), 1, message.retain);
        std::lock_guard lock(mutex);
        if (rc != MOSQ_ERR_SUCCESS) {
            lost = true;
            lostWhy = mosquitto_strerror(rc);
            return;
        }
        inFlight.emplace(mid, position);
    }
}

void MqttPublisher::State::Turn(milliseconds timeout) {
    const int socket = mosquitto_socket(mosq);
    pollfd fds[2] = {{wake, POLLIN, 0}, {socket, POLLIN, 0}};
    if (mosquitto_want_write(mosq)) {
        fds[1].events |= POLLOUT;
    }
    poll(fds, socket >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(wake, &count, sizeof count);
    }
    int rc = MOSQ_ERR_SUCCESS;
    if (socket >= 0 && (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        rc = mosquitto_loop_read(mosq, 1);
        // A broker without TCP_NODELAY holds back its next PUBACKs until this side has
        // acknowledged the first; delayed, that would be 40 ms a record. Linux forgets the
        // option after each receive, so it is set again each time.
        const int one = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
    if (rc == MOSQ_ERR_SUCCESS && socket >= 0 && (fds[1].revents & POLLOUT) != 0) {
        rc = mosquitto_loop_write(mosq, 1);
    }
    if (rc == MOSQ_ERR_SUCCESS) {
        rc = mosquitto_loop_misc(mosq);
    }
    if (rc != MOSQ_ERR_SUCCESS && !lost) {
        lost = true;
        lostWhy = rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
    }
}

void MqttPublisher::State::Run() {
    milliseconds pause = kFirstPause;
    while (!Ending()) {
        if (mosq == nullptr && !Connect()) {
            if (!Pause(Clock::now() + pause)) {
                break;
            }
            pause = std::min(pause * 2, kLongestPause);
            continue;
        }
        bool isConnected = false;
        bool drained = false;
        bool online = true;
        {
            std::lock_guard lock(mutex);
            isConnected = connected;
            drained = finishing && queue.Empty();
            online = wantOnline;
        }
        if (isConnected) {
            pause = kFirstPause;
            if (online != saidOnline && offlineMid < 0) {
                SayStatus(online);
            }
            SendWaiting();
            if (drained && offlineMid < 0) {
                const MqttMessage offline = MqttStatusMessage(meter, false);
                int mid = 0;
                mosquitto_publish(mosq, &mid, offline.topic.c_str(),
                                  static_cast<int>(offline.payload.size()), offline.payload.data(),
                                  1, true);
                std::lock_guard lock(mutex);
                offlineMid = mid;
            }
            bool done = false;
            {
                std::lock_guard lock(mutex);
                done = offlineAcked;
            }
            if (done) {
                mosquitto_disconnect(mosq);
                break;
            }
        } else if (!lost && Clock::now() - connectStarted > kConnackWait) {
            lost = true;
            lostWhy = "no answer to the connection";
        }
        if (!lost) {
            Turn(milliseconds(1000));
        }
        if (lost) {
            Drop(lostWhy);
            if (!Pause(Clock::now() + pause)) {
                break;
            }
            pause = std::min(pause * 2, kLongestPause);
        }
    }
    if (mosq != nullptr) {
        mosquitto_destroy(mosq);
        mosq = nullptr;
    }
    std::lock_guard lock(mutex);
    exited = true;
    changed.notify_all();
}

MqttPublisher::MqttPublisher(MqttConnection connection, std::string meter,
                             std::vector<MqttMessage> greeting)
    : m_state(
          std::make_shared<State>(std::move(connection), std::move(meter), std::move(greeting))) {
    // The thread takes no signals: Ctrl-C must reach watch's thread to cut its sleep short, and
    // a write to a broker gone away (TLS writes without MSG_NOSIGNAL) must not end the program
    // with SIGPIPE. It holds the state too, for the case it outlives this object.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    m_thread = std::thread([state = m_state] { state->Run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

MqttPublisher::~MqttPublisher() {
    std::unique_lock lock(m_state->mutex);
    m_state->stop = true;
    lock.unlock();
    m_state->Wake();
    lock.lock();
    const bool ended = m_state->changed.wait_for(lock, kJoinWait, [&] { return m_state->exited; });
    lock.unlock();
    if (ended) {
        m_thread.join();
        return;
    }
    // Held in a blocking connect: it sees the stop when the connect ends, by itself.
    m_state->silent = true;
    m_thread.detach();
}

bool MqttPublisher::Push(MqttRecord record) {
    bool firstDrop = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->queue.Push(std::move(record)) && !m_state->dropSaid) {
            m_state->dropSaid = true;
            firstDrop = true;
        }
    }
    m_state->Wake();
    return firstDrop;
}

void MqttPublisher::SetOnline(bool online) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->wantOnline == online) {
            return;
        }
        m_state->wantOnline = online;
    }
    m_state->Wake();
}

void MqttPublisher::Finish(milliseconds grace) {
    std::unique_lock lock(m_state->mutex);
    m_state->finishing = true;
    m_state->finishBy = Clock::now() + grace;
    lock.unlock();
    m_state->Wake();
    lock.lock();
    // A second more than the grace for the goodbye; a thread stuck in a connect is left behind.
    m_state->changed.wait_for(lock, grace + std::chrono::seconds(1),
                              [&] { return m_state->exited; });
}

MqttPublisher::Totals MqttPublisher::Counts() const {
    std::lock_guard lock(m_state->mutex);
    return {m_state->queue.Delivered(), m_state->queue.Dropped(), m_state->queue.Size()};
}

bool MqttPublisher::WaitDelivered(std::uint64_t delivered, milliseconds timeout) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout,
                                     [&] { return m_state->queue.Delivered() >= delivered; });
}

}  // namespace cli
