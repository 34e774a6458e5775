// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LineWorker.h"

#include <utility>

LineWorker::LineWorker(Mode mode) : m_mode(mode) {
    if (m_mode == Mode::Threaded) {
        m_thread = std::thread([this] { Loop(); });
    }
}

LineWorker::~LineWorker() {
    if (m_mode != Mode::Threaded) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LineWorker::Post(std::function<void()> work) {
    if (m_mode == Mode::Inline) {
        work();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void LineWorker::Drain() {
    if (m_mode == Mode::Inline) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_running; });
}

void LineWorker::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) {
            // Stopping, and nothing is left to do.
            return;
        }
        std::function<void()> work = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = true;
        lock.unlock();
        work();
        lock.lock();
        m_running = false;
        if (m_queue.empty()) {
            m_idle.notify_all();
        }
    }
}
