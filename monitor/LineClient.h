// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEventLoop>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/LineWorker.h"

// The window's end of its line: work goes to the line, its value comes back to this thread.
// Threaded, a value is applied from the event loop once its work is done; inline (the tests
// on the virtual clock), the work and its application run before the call returns.
class LineClient : public QObject {
    Q_OBJECT
public:
    explicit LineClient(LineWorker::Mode mode, QObject* parent = nullptr)
        : QObject(parent), m_worker(mode) {}
    ~LineClient() override { m_worker.Drain(); }

    bool Inline() const { return m_worker.Inline(); }
    // Pieces posted whose value has not been applied yet.
    int InFlight() const { return m_inFlight; }

    // Runs `work` on the line, then `apply` with its value here.
    template <class R>
    void Submit(std::function<R()> work, std::function<void(R&)> apply) {
        ++m_inFlight;
        if (Inline()) {
            R value = work();
            --m_inFlight;
            apply(value);
            return;
        }
        auto slot = std::make_shared<Slot<R>>();
        m_worker.Post([this, slot, work = std::move(work), apply = std::move(apply)]() mutable {
            R value = work();
            {
                // The lock hands the value over; the event only says it is there.
                std::lock_guard lock(slot->mutex);
                slot->value = std::move(value);
            }
            QMetaObject::invokeMethod(
                this,
                [this, slot, apply = std::move(apply)] {
                    std::optional<R> taken;
                    {
                        std::lock_guard lock(slot->mutex);
                        taken = std::move(slot->value);
                    }
                    --m_inFlight;
                    apply(*taken);
                },
                Qt::QueuedConnection);
        });
    }

    // Runs `work` on the line and returns its value; threaded, the event loop runs meanwhile
    // (repaints, and whatever the caller has not held back).
    template <class R>
    R Await(std::function<R()> work) {
        std::optional<R> result;
        QEventLoop loop;
        Submit<R>(std::move(work), [&](R& value) {
            result = std::move(value);
            loop.quit();
        });
        if (!result) {
            loop.exec();
        }
        return std::move(*result);
    }

    // Blocks until the line has done everything posted (the window's end).
    void Drain() { m_worker.Drain(); }

private:
    template <class R>
    struct Slot {
        std::mutex mutex;
        std::optional<R> value;
    };

    LineWorker m_worker;
    int m_inFlight = 0;
};
