// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QStringList>
#include <vector>

#include "monitor/traffic/TrafficHistory.h"

// The traffic history as rows of columns for a flat list; a row's texts are made when first
// shown and kept while it shows (a list that follows the newest line shows the same rows
// again on every tick). A line whose frame is longer than one row of bytes can be expanded:
// the rows below it then hold the whole frame, a row of bytes each. The rows are flat so that
// a tick's new lines cost the list the same whether it holds a hundred lines or the whole
// bound: a tree view lays every top-level row out again whenever rows come or go.
class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, What, Bytes, RoundTrip, Summary, Frame, ColumnCount };
    // On the time column: whether the row's frame can be opened (Expandable), is open
    // (Expanded), or neither (None; a row of bytes too).
    enum Expansion { None, Expandable, Expanded };
    static constexpr int kExpansionRole = Qt::UserRole + 1;
    static constexpr std::size_t kBytesPerRow = 16;

    explicit TrafficModel(QObject* parent = nullptr,
                          std::size_t maxExchanges = TrafficHistory::kMaxExchanges);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Marks the exchange whose missed reply this record met, then adds the record.
    void Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds);
    void Clear();

    // Lines are the history's (0 the oldest kept); rows are the list's, a line's open frame
    // taking the rows after it.
    // The line a row is or belongs to (a row of bytes to its line); -1 for no row.
    int LineOf(int row) const;
    // The row of a line.
    int RowOf(int line) const;
    // Whether the row is a row of an open frame's bytes.
    bool IsByteRow(int row) const;
    // The rows of bytes a line's frame opens to; 0 for a frame that fits its row.
    int FrameRows(int line) const;
    bool IsExpanded(int line) const;
    // Opens or closes a line's frame; nothing for a line whose frame fits its row.
    void SetExpanded(int line, bool expanded);

    // A line as one line of text, the whole frame included (copy, save).
    QString LineText(int line) const;
    // A line's tip: the line, with the whole frame below it a row of bytes a line.
    QString LineTip(int line) const;
    const TrafficHistory& History() const { return m_history; }

private:
    struct Open {
        std::size_t line;  // counted from the first line ever appended
        int rows;          // its rows of bytes
        int rowsBefore;    // the rows of bytes of the open frames before it
    };
    // Where a row is: its line, and which row of that line's bytes (-1: the line itself).
    struct Place {
        int line = -1;
        int byteRow = -1;
    };
    Place PlaceOf(int row) const;
    // The first open frame at or after a line (counted from the first line ever appended).
    std::vector<Open>::const_iterator OpenFrom(std::size_t line) const;
    void CountRowsBefore();
    QVariant ByteRowData(const Place& place, int column) const;
    // The texts of a line's columns.
    const QStringList& Cells(int line) const;

    TrafficHistory m_history;
    // The open frames, oldest first; few, as the user opens them one by one.
    std::vector<Open> m_open;
    int m_openRows = 0;
    // By line number counted from the first line ever appended, which stays right while older
    // lines go.
    mutable QCache<std::size_t, QStringList> m_cells;
};
