// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QCache>
#include <QStringList>

#include "monitor/traffic/TrafficHistory.h"

// The traffic history as rows of columns for a tree view; a row's texts are made when first
// shown and kept while it shows (a list that follows the newest line shows the same rows
// again on every tick). A row whose frame is longer than one row of bytes can be expanded:
// its children hold the whole frame, a row of bytes each.
class TrafficModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Time, What, Bytes, RoundTrip, Summary, Frame, ColumnCount };
    static constexpr std::size_t kBytesPerRow = 16;

    explicit TrafficModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Marks the exchange whose missed reply this record met, then adds the record.
    void Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds);
    void Clear();
    // A top-level row as one line of text, the whole frame included (copy, save).
    QString LineText(int row) const;
    // A top-level row's tip: the line, with the whole frame below it a row of bytes a line.
    QString LineTip(int row) const;
    const TrafficHistory& History() const { return m_history; }

private:
    int ChildRows(std::size_t line) const;
    // The texts of a top-level row's columns.
    const QStringList& Cells(int row) const;

    TrafficHistory m_history;
    // By line number counted from the first line ever appended, which stays right while older
    // lines go.
    mutable QCache<std::size_t, QStringList> m_cells;
};
