// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>

#include "monitor/TrafficHistory.h"

// The traffic history as a list of lines for a view; a line's text is made when shown.
class TrafficModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TrafficModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds);
    void Clear();
    const TrafficHistory& History() const { return m_history; }

private:
    TrafficHistory m_history;
};
