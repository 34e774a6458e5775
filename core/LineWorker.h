// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs pieces of work one after another, in the order posted: on a thread of its own, or at
// once on the caller's thread (tests on the virtual clock). Whoever posts hands values over;
// the work alone touches what it was given.
class LineWorker {
public:
    enum class Mode { Inline, Threaded };

    explicit LineWorker(Mode mode);
    // Finishes the work already posted, then ends the thread.
    ~LineWorker();
    LineWorker(const LineWorker&) = delete;
    LineWorker& operator=(const LineWorker&) = delete;

    // Inline, the work has run when this returns.
    void Post(std::function<void()> work);
    // Returns once everything posted before has run.
    void Drain();
    bool Inline() const { return m_mode == Mode::Inline; }

private:
    void Loop();

    const Mode m_mode;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;  // a piece is being run
    bool m_stop = false;
    std::thread m_thread;
};
