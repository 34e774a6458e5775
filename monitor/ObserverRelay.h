// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/ExchangeObserver.h"

// Stands in front of the line's link for observers that live on the window's thread: the
// link tells the relay on the line's thread, the relay tells its observer here, what came
// within kBatchMs at once (a tick's exchanges mostly: a view then lays itself out and paints
// once a tick, not once an exchange). The link records exchanges only while an observer is
// attached.
class ObserverRelay : public QObject, public ExchangeObserver, public ExchangeObserverSeat {
    Q_OBJECT
public:
    // `direct`: the link's exchanges run on this thread (inline), so tell at once.
    ObserverRelay(ExchangeObserverSeat& link, bool direct, QObject* parent = nullptr);
    ~ObserverRelay() override;

    void SetObserver(ExchangeObserver* observer) override;
    ExchangeObserver* Observer() const override { return m_observer; }

    void OnExchange(const ExchangeRecord& record) override;

    static constexpr int kBatchMs = 350;

private:
    void Deliver();

    ExchangeObserverSeat& m_link;
    const bool m_direct;
    ExchangeObserver* m_observer = nullptr;  // this thread only
    std::mutex m_mutex;
    std::vector<ExchangeRecord> m_pending;  // guarded by m_mutex
    QTimer m_batch;                         // this thread only
};
