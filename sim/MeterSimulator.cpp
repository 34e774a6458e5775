// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/MeterSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>

#include "link/CharacterTime.h"
#include "link/ModbusFrames.h"
#include "sim/PtyLine.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
using Micros = std::chrono::microseconds;
using Bytes = std::vector<std::uint8_t>;

// A partial request older than this is line noise: a real frame has no gaps that long.
constexpr auto kPartialTimeout = std::chrono::milliseconds(20);
// How often the live values move on while the line is quiet.
constexpr auto kAdvanceEvery = std::chrono::milliseconds(200);
constexpr std::size_t kHeardLimit = 4096;
// After a close of the host side, how long and how often the line looks for a dead host's
// exclusive flag.
constexpr auto kReleaseWatch = std::chrono::milliseconds(1000);
constexpr auto kReleaseRetry = std::chrono::milliseconds(10);
constexpr std::uint8_t kServerDeviceFailure = 0x04;
constexpr std::uint8_t kNoise[] = {0x00, 0xFF, 0x3C};

// A meter set to no baud rate still paces its replies, as at 1 baud.
Micros CharTime(int baud) {
    return Micros(CharacterMicros(std::max(baud, 1)));
}

// The last two bytes of the frame are room for the CRC, so it must hold at least two. A five-byte
// exception reply gets its CRC over the first three.
void CloseCrc(Bytes& frame) {
    const auto length = static_cast<std::int16_t>(frame.size() - 2);
    AppendCrc(frame.data(), length);
}

}  // namespace

struct MeterSimulator::Impl {
    explicit Impl(const std::vector<MeterIdentity>& identities) {
        for (const MeterIdentity& identity : identities) {
            meters.push_back(Meter{MeterModel(identity), {}, {}});
        }
        // An empty list still yields one default meter, because Start() and the calls without an
        // index rely on meter 0.
        if (meters.empty()) {
            meters.push_back(Meter{MeterModel(), {}, {}});
        }
    }

    // One meter's UART: its model (under `mutex`) and what it has heard so far (line thread).
    struct Meter {
        MeterModel model;
        // Bytes heard but not yet taken as a frame. A partial request waits here until the rest
        // arrives or kPartialTimeout passes.
        Bytes rx;
        SteadyTime lastByte;
    };

    // Shared with the callers' threads, under `mutex`.
    std::mutex mutex;
    std::vector<Meter> meters;
    SimFault fault = SimFault::None;
    int faultLeft = 0;
    // The fault starts with the next write (to this register, when given).
    bool faultAwaitsWrite = false;
    std::optional<std::uint16_t> faultRegister;
    int lateMs = 400;
    int turnaroundMs = 5;
    SimDuplex duplex = SimDuplex::Full;
    std::deque<Bytes> heard;
    bool unplugRequested = false;
    bool gone = false;
    std::condition_variable goneChanged;
    // Meters joining and addresses leaving, for the line thread to apply between frames.
    std::vector<Meter> joining;
    std::vector<std::uint8_t> leaving;
    std::uint64_t changesAsked = 0;
    std::uint64_t changesDone = 0;
    std::condition_variable changesApplied;

    std::atomic<bool> stopping{false};
    // A pipe that Run() polls beside the pty, so that another thread can end its sleep.
    int wakeRead = -1;
    int wakeWrite = -1;

    // Line thread only.
    PtyPair pty;
    // Closes of the host side, which may leave an exclusive flag behind (PtyLine.h).
    int closeWatch = -1;
    std::optional<SteadyTime> releaseUntil;
    SteadyTime lastAdvance;
    struct Due {
        SteadyTime at;  // when its last bit has left
        std::uint8_t byte;
        Micros length{};  // on the wire before `at`; zero for the host's echo, not the meter's
    };
    std::deque<Due> out;
    bool replyInFlight = false;
    // When the master's last request bytes are off the wire: the pty hands them over at once,
    // but on a line they take their characters' time.
    SteadyTime masterUntil;
    // The request the reply in flight answers, and when it was heard: another meter at its
    // address hears the same frame at the same moment and talks too.
    Bytes answering;
    SteadyTime answeringHeardAt;
    int talkers = 0;

    void Wake() {
        const std::uint8_t one = 1;
        // The result can be dropped: if the pipe is full, poll already has something to read and
        // wakes anyway.
        [[maybe_unused]] const ssize_t n = write(wakeWrite, &one, 1);
    }

    // The line thread and its parts.
    void Run(std::atomic<int>& replies);
    void Disconnect();
    void AdvanceModel(SteadyTime now);
    void Receive(const std::uint8_t* data, std::size_t count, SteadyTime now);
    // The meter's bytes on the wire between `from` and `until` meet the master's: garbled or
    // lost as the line has it. Whether any did.
    bool MeetMaster(SimDuplex mode, SteadyTime from, SteadyTime until);
    void TakeFrames(Meter& meter, bool firstToHear, SteadyTime now);
    void Answer(Meter& meter, const Bytes& request, SteadyTime now, bool collides);
    void Collide(const Bytes& reply, SteadyTime at, Micros charTime);
    void ApplyChanges();  // under `mutex`
    void UseFault();
    void Echo(const Bytes& request, Micros charTime, SteadyTime now);
    void SendDue(SteadyTime now, std::atomic<int>& replies);
    void ReleaseLine(SteadyTime now);
    int TimeoutMs(SteadyTime now) const;
};

MeterSimulator::MeterSimulator(MeterIdentity identity)
    : m_impl(std::make_unique<Impl>(std::vector<MeterIdentity>{identity})) {}

MeterSimulator::MeterSimulator(const std::vector<MeterIdentity>& meters)
    : m_impl(std::make_unique<Impl>(meters)) {}

MeterSimulator::~MeterSimulator() {
    Stop();
}

bool MeterSimulator::Start(std::string* error) {
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    if (m_thread.joinable()) {
        return true;
    }
    const MeterIdentity identity = Identity();
    auto pty = OpenPty(identity.baud, identity.parity, &why);
    if (!pty) {
        return false;
    }
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        why = std::string("pipe2: ") + std::strerror(errno);
        ClosePty(*pty);
        return false;
    }
    Impl& impl = *m_impl;
    impl.pty = *pty;
    impl.wakeRead = wake[0];
    impl.wakeWrite = wake[1];
    impl.stopping = false;
    {
        std::lock_guard lock(impl.mutex);
        impl.gone = false;
        impl.unplugRequested = false;
    }
    for (Impl::Meter& meter : impl.meters) {
        meter.rx.clear();
    }
    impl.out.clear();
    impl.replyInFlight = false;
    impl.lastAdvance = std::chrono::steady_clock::now();
    impl.closeWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl.closeWatch >= 0 && inotify_add_watch(impl.closeWatch, impl.pty.slavePath.c_str(),
                                                  IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        close(impl.closeWatch);
        impl.closeWatch = -1;
    }
    impl.releaseUntil.reset();
    m_devicePath = impl.pty.slavePath;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void MeterSimulator::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_impl->stopping = true;
    m_impl->Wake();
    m_thread.join();
    ClosePty(m_impl->pty);
    close(m_impl->wakeRead);
    close(m_impl->wakeWrite);
    m_impl->wakeRead = m_impl->wakeWrite = -1;
    if (m_impl->closeWatch >= 0) {
        close(m_impl->closeWatch);
        m_impl->closeWatch = -1;
    }
}

// Zero replies or SimFault::None both switch the fault off. Any call also drops a wait for a write
// left by SetFaultAtWrite().
void MeterSimulator::SetFault(SimFault fault, int replies) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->fault = replies == 0 ? SimFault::None : fault;
    m_impl->faultLeft = fault == SimFault::None ? 0 : replies;
    m_impl->faultAwaitsWrite = false;
}

void MeterSimulator::SetFaultAtWrite(SimFault fault, int replies,
                                     std::optional<std::uint16_t> reg) {
    SetFault(fault, replies);
    std::lock_guard lock(m_impl->mutex);
    // A fault that SetFault() has just switched off has no write to wait for.
    m_impl->faultAwaitsWrite = m_impl->faultLeft != 0;
    m_impl->faultRegister = reg;
}

void MeterSimulator::SetLateDelayMs(int ms) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->lateMs = std::max(ms, 0);
}

void MeterSimulator::SetTurnaroundMs(int ms) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->turnaroundMs = std::max(ms, 0);
}

void MeterSimulator::SetDuplex(SimDuplex duplex) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->duplex = duplex;
}

void MeterSimulator::Unplug() {
    std::unique_lock lock(m_impl->mutex);
    if (!m_thread.joinable() || m_impl->gone) {
        return;
    }
    m_impl->unplugRequested = true;
    m_impl->Wake();
    // The wait releases `mutex`, which the line thread needs to see the request and disconnect.
    // Testing `gone` guards against spurious wakeups.
    m_impl->goneChanged.wait(lock, [this] { return m_impl->gone; });
}

void MeterSimulator::WithModel(const std::function<void(MeterModel&)>& action) {
    WithModel(0, action);
}

void MeterSimulator::WithModel(std::size_t index, const std::function<void(MeterModel&)>& action) {
    // The lock is held while the action runs, so the action must not call back into simulator
    // methods that take it, such as Identity() or SetFault(). An index out of range throws from
    // at().
    std::lock_guard lock(m_impl->mutex);
    action(m_impl->meters.at(index).model);
}

MeterIdentity MeterSimulator::Identity() {
    return Identity(0);
}

MeterIdentity MeterSimulator::Identity(std::size_t index) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->meters.at(index).model.Identity();
}

std::size_t MeterSimulator::MeterCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->meters.size();
}

void MeterSimulator::Join(const MeterIdentity& identity,
                          const std::function<void(MeterModel&)>& setup) {
    Impl::Meter meter{MeterModel(identity), {}, {}};
    if (setup) {
        setup(meter.model);
    }
    std::unique_lock lock(m_impl->mutex);
    m_impl->joining.push_back(std::move(meter));
    const std::uint64_t ticket = ++m_impl->changesAsked;
    if (!m_thread.joinable()) {
        m_impl->ApplyChanges();
        return;
    }
    m_impl->Wake();
    m_impl->changesApplied.wait(lock,
                                [&] { return m_impl->changesDone >= ticket || m_impl->stopping; });
}

int MeterSimulator::Leave(std::uint8_t address) {
    std::unique_lock lock(m_impl->mutex);
    const auto count =
        std::count_if(m_impl->meters.begin(), m_impl->meters.end(),
                      [&](const Impl::Meter& m) { return m.model.Identity().address == address; });
    m_impl->leaving.push_back(address);
    const std::uint64_t ticket = ++m_impl->changesAsked;
    if (!m_thread.joinable()) {
        m_impl->ApplyChanges();
    } else {
        m_impl->Wake();
        m_impl->changesApplied.wait(
            lock, [&] { return m_impl->changesDone >= ticket || m_impl->stopping; });
    }
    return static_cast<int>(count);
}

int MeterSimulator::MetersAt(std::uint8_t address) {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(
        std::count_if(m_impl->meters.begin(), m_impl->meters.end(),
                      [&](const Impl::Meter& m) { return m.model.Identity().address == address; }));
}

void MeterSimulator::Impl::ApplyChanges() {
    for (Meter& meter : joining) {
        meters.push_back(std::move(meter));
    }
    joining.clear();
    for (const std::uint8_t address : leaving) {
        std::erase_if(meters,
                      [&](const Meter& m) { return m.model.Identity().address == address; });
    }
    leaving.clear();
    changesDone = changesAsked;
    changesApplied.notify_all();
}

std::vector<std::vector<std::uint8_t>> MeterSimulator::Heard() {
    std::lock_guard lock(m_impl->mutex);
    // Copied under the lock. Start() does not clear the record, so after a restart it still holds
    // the earlier frames.
    return {m_impl->heard.begin(), m_impl->heard.end()};
}

void MeterSimulator::Impl::Run(std::atomic<int>& replies) {
    while (!stopping) {
        const SteadyTime now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex);
            if (unplugRequested && !gone) {
                Disconnect();
            }
            if (changesDone != changesAsked) {
                ApplyChanges();
            }
        }
        if (pty.master >= 0) {
            ReleaseLine(now);
            AdvanceModel(now);
            SendDue(now, replies);
            for (Meter& meter : meters) {
                if (!meter.rx.empty() && now - meter.lastByte > kPartialTimeout) {
                    meter.rx.clear();
                }
            }
        }
        pollfd fds[3] = {{wakeRead, POLLIN, 0}, {closeWatch, POLLIN, 0}, {pty.master, POLLIN, 0}};
        const nfds_t count = pty.master >= 0 ? 3 : 2;
        if (poll(fds, count, TimeoutMs(now)) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            std::uint8_t drain[64];
            while (read(wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            alignas(inotify_event) char events[1024];
            while (read(closeWatch, events, sizeof events) > 0) {
            }
            // The system drops a dead host's lock just after it tells of the close.
            releaseUntil = std::chrono::steady_clock::now() + kReleaseWatch;
        }
        if (count == 3 && (fds[2].revents & POLLIN)) {
            std::uint8_t buffer[512];
            const ssize_t n = read(pty.master, buffer, sizeof buffer);
            if (n > 0) {
                Receive(buffer, static_cast<std::size_t>(n), std::chrono::steady_clock::now());
            }
        }
    }
}

// Closing both ends makes the device node vanish and the host's reads and writes fail.
void MeterSimulator::Impl::Disconnect() {
    // Both callers, Run() and Answer(), hold `mutex`, so Unplug() cannot miss the change of
    // `gone`.
    ClosePty(pty);
    for (Meter& meter : meters) {
        meter.rx.clear();
    }
    out.clear();
    replyInFlight = false;
    gone = true;
    goneChanged.notify_all();
}

void MeterSimulator::Impl::AdvanceModel(SteadyTime now) {
    if (now - lastAdvance < kAdvanceEvery) {
        return;
    }
    // The time really elapsed is used, not the nominal step, so a late round loses nothing.
    const std::chrono::duration<double> elapsed = now - lastAdvance;
    lastAdvance = now;
    std::lock_guard lock(mutex);
    for (Meter& meter : meters) {
        meter.model.Advance(elapsed.count());
    }
}

bool MeterSimulator::Impl::MeetMaster(SimDuplex mode, SteadyTime from, SteadyTime until) {
    bool met = false;
    for (auto due = out.begin(); due != out.end();) {
        const bool overlaps =
            due->length.count() > 0 && due->at - due->length < until && due->at > from;
        if (!overlaps) {
            ++due;
            continue;
        }
        met = true;
        if (mode == SimDuplex::RxOffDuringTx) {
            due = out.erase(due);
        } else {
            due->byte ^= 0x5A;
            ++due;
        }
    }
    return met;
}

void MeterSimulator::Impl::Receive(const std::uint8_t* data, std::size_t count, SteadyTime now) {
    const HostFraming host = ReadHostFraming(pty.master);
    const SteadyTime from = std::max(now, masterUntil);
    masterUntil = from + CharTime(host.baud) * static_cast<int>(count);
    SimDuplex mode;
    {
        std::lock_guard lock(mutex);
        mode = duplex;
    }
    if (mode != SimDuplex::Full && MeetMaster(mode, from, masterUntil) &&
        mode == SimDuplex::HalfDuplex) {
        // The meter's UART heard the clash, not a frame.
        for (Meter& meter : meters) {
            meter.rx.clear();
        }
        return;
    }
    bool heardAlready = false;
    for (std::size_t i = 0; i < meters.size() && pty.master >= 0; ++i) {
        MeterIdentity identity;
        {
            std::lock_guard lock(mutex);
            identity = meters[i].model.Identity();
        }
        // At another framing the meter's UART sees only garbage.
        if (host.baud != identity.baud || host.parity != identity.parity) {
            meters[i].rx.clear();
            continue;
        }
        meters[i].rx.insert(meters[i].rx.end(), data, data + count);
        meters[i].lastByte = now;
        TakeFrames(meters[i], !heardAlready, now);
        heardAlready = true;
    }
}

void MeterSimulator::Impl::TakeFrames(Meter& meter, bool firstToHear, SteadyTime now) {
    Bytes& rx = meter.rx;
    while (!rx.empty()) {
        const int length = MeterModel::RequestLength(rx.data(), rx.size());
        if (length == 0 || (length > 0 && static_cast<std::size_t>(length) > rx.size())) {
            return;
        }
        if (length < 0 || !CrcHolds(rx.data(), 0, length)) {
            rx.erase(rx.begin());
            continue;
        }
        const Bytes request(rx.begin(), rx.begin() + length);
        rx.erase(rx.begin(), rx.begin() + length);
        // Meters at the same framing hear the same frames: the line's record and its echo
        // happen once.
        if (firstToHear) {
            std::lock_guard lock(mutex);
            heard.push_back(request);
            if (heard.size() > kHeardLimit) {
                heard.pop_front();
            }
            if (fault == SimFault::Echo && faultLeft != 0 && !faultAwaitsWrite) {
                UseFault();
                Echo(request, CharTime(meter.model.Identity().baud), now);
            }
        }
        // Half duplex: while a meter talks, the others do not answer, except another at the
        // same address that heard the same frame.
        const bool collides = replyInFlight && answeringHeardAt == now && answering == request;
        if (!replyInFlight || collides) {
            Answer(meter, request, now, collides);
        }
        if (pty.master < 0) {
            return;
        }
    }
}

void MeterSimulator::Impl::UseFault() {
    // With a count of 2, the first use leaves 1 and the second leaves 0 and clears the fault, so
    // the third request is answered normally.
    if (faultLeft > 0 && --faultLeft == 0) {
        fault = SimFault::None;
    }
}

// The host's own bytes come back as they leave, ahead of any reply.
void MeterSimulator::Impl::Echo(const Bytes& request, Micros charTime, SteadyTime now) {
    SteadyTime at = now;
    for (const std::uint8_t byte : request) {
        at += charTime;
        out.push_back({at, byte, Micros(0)});
    }
}

void MeterSimulator::Impl::Answer(Meter& meter, const Bytes& request, SteadyTime now,
                                  bool collides) {
    std::lock_guard lock(mutex);
    if (!collides) {
        const std::chrono::duration<double> elapsed = now - lastAdvance;
        lastAdvance = now;
        for (Meter& each : meters) {
            each.model.Advance(elapsed.count());
        }
    }

    MeterModel& model = meter.model;
    const MeterIdentity identity = model.Identity();
    SimFault active = SimFault::None;
    const bool write = request[1] == kFnWriteSingle || request[1] == kFnWriteMultiple;
    if (faultAwaitsWrite && request[0] == identity.address && write &&
        (!faultRegister || (request[2] << 8 | request[3]) == *faultRegister)) {
        faultAwaitsWrite = false;
    }
    if (fault != SimFault::Echo && request[0] == identity.address && faultLeft != 0 &&
        !faultAwaitsWrite && !collides) {
        active = fault;
        UseFault();
    }
    Bytes reply;
    switch (active) {
        case SimFault::Silence:
            return;
        case SimFault::PortGone:
            Disconnect();
            return;
        case SimFault::Exception:
            reply = {request[0], static_cast<std::uint8_t>(request[1] | 0x80), kServerDeviceFailure,
                     0, 0};
            CloseCrc(reply);
            break;
        default: {
            auto answer = model.Handle(request.data(), request.size());
            if (!answer) {
                return;
            }
            reply = std::move(*answer);
            break;
        }
    }
    if (active == SimFault::BadCrc) {
        reply.back() ^= 0xFF;
    } else if (active == SimFault::OtherAddress) {
        reply[0] = static_cast<std::uint8_t>(reply[0] % 255 + 1);
        CloseCrc(reply);
    }
    std::size_t noise = 0;
    if (active == SimFault::NoiseBefore) {
        reply.insert(reply.begin(), std::begin(kNoise), std::end(kNoise));
        noise = std::size(kNoise);
    }

    // The pty delivers the request at once; on the wire it ends one frame time later.
    const Micros charTime = CharTime(identity.baud);
    const int waitMs = active == SimFault::Late ? lateMs : turnaroundMs;
    SteadyTime at =
        now + charTime * static_cast<int>(request.size()) + std::chrono::milliseconds(waitMs);
    if (collides) {
        // No two meters turn round alike: each further one starts two characters later.
        at += charTime * (2 * talkers);
        Collide(reply, at, charTime);
        ++talkers;
        return;
    }
    const std::size_t splitAt = noise + (reply.size() - noise) / 2;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (active == SimFault::Split && i == splitAt) {
            at += std::chrono::milliseconds(lateMs);
        }
        at += charTime;
        out.push_back({at, reply[i], charTime});
    }
    replyInFlight = true;
    answering = request;
    answeringHeardAt = now;
    talkers = 1;
}

// A character sent while another is on the line merges with it (the line's dominant zeros
// win); the others take their place in time.
void MeterSimulator::Impl::Collide(const Bytes& reply, SteadyTime at, Micros charTime) {
    for (const std::uint8_t byte : reply) {
        at += charTime;
        auto place = std::find_if(out.begin(), out.end(), [&](const Due& d) { return d.at >= at; });
        if (place != out.end() && place->at - at < charTime / 2) {
            place->byte &= byte;
        } else if (place != out.begin() && at - std::prev(place)->at < charTime / 2) {
            std::prev(place)->byte &= byte;
        } else {
            out.insert(place, {at, byte, charTime});
        }
    }
}

void MeterSimulator::Impl::SendDue(SteadyTime now, std::atomic<int>& replies) {
    Bytes chunk;
    // Polling works in whole milliseconds, so several bytes may be due at once; they go out in one
    // write.
    while (!out.empty() && out.front().at <= now) {
        chunk.push_back(out.front().byte);
        out.pop_front();
    }
    if (!chunk.empty()) {
        // Nobody reading and the buffer full: the bytes are lost, as on a wire.
        [[maybe_unused]] const ssize_t n = write(pty.master, chunk.data(), chunk.size());
    }
    // The reply is over when the queue is empty. An echo without a reply leaves replyInFlight
    // false and is not counted.
    if (out.empty() && replyInFlight) {
        replyInFlight = false;
        ++replies;
        // New line settings and address apply once the confirmation is out.
        std::lock_guard lock(mutex);
        for (Meter& meter : meters) {
            meter.model.CommitPending();
        }
    }
}

void MeterSimulator::Impl::ReleaseLine(SteadyTime now) {
    // Without a watch on the closes, every wake looks.
    if (closeWatch >= 0 && !releaseUntil) {
        return;
    }
    if (ReleaseAbandonedLine(pty.slave, pty.slavePath) || (releaseUntil && now >= *releaseUntil)) {
        releaseUntil.reset();
    }
}

int MeterSimulator::Impl::TimeoutMs(SteadyTime now) const {
    if (pty.master < 0) {
        return -1;
    }
    SteadyTime next = lastAdvance + kAdvanceEvery;
    if (releaseUntil) {
        next = std::min(next, now + kReleaseRetry);
    }
    if (!out.empty()) {
        next = std::min(next, out.front().at);
    }
    for (const Meter& meter : meters) {
        if (!meter.rx.empty()) {
            next = std::min(next, meter.lastByte + kPartialTimeout + std::chrono::milliseconds(1));
        }
    }
    if (next <= now) {
        return 0;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    return static_cast<int>(wait.count());
}

void MeterSimulator::Run() {
    m_impl->Run(m_replies);
}
