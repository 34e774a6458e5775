// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ObserverRelay.h"

#include <chrono>
#include <utility>

ObserverRelay::ObserverRelay(ExchangeObserverSeat& link, bool direct, QObject* parent)
    : QObject(parent), m_link(link), m_direct(direct) {
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &ObserverRelay::Deliver);
}

ObserverRelay::~ObserverRelay() {
    if (m_link.Observer() == this) {
        m_link.SetObserver(nullptr);
    }
}

void ObserverRelay::SetObserver(ExchangeObserver* observer) {
    m_observer = observer;
    m_link.SetObserver(observer != nullptr ? this : nullptr);
}

void ObserverRelay::OnExchange(const ExchangeRecord& record) {
    if (m_direct) {
        if (m_observer != nullptr) {
            m_observer->OnExchange(record);
        }
        return;
    }
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        first = m_pending.empty();
        m_pending.push_back(record);
        // Told up to kBatchMs later: when it ended goes with it.
        m_pending.back().wallEndMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
    }
    if (first) {
        QMetaObject::invokeMethod(
            this, [this] { m_batch.start(); }, Qt::QueuedConnection);
    }
}

void ObserverRelay::Deliver() {
    std::vector<ExchangeRecord> records;
    {
        std::lock_guard lock(m_mutex);
        records.swap(m_pending);
    }
    // An observer detached meanwhile hears nothing more.
    for (const ExchangeRecord& record : records) {
        if (m_observer != nullptr) {
            m_observer->OnExchange(record);
        }
    }
}
