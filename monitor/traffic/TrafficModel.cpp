// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/traffic/TrafficModel.h"

#include <algorithm>
#include <utility>

#include "link/CFormat.h"
#include "res/Texts.h"
#include "ui/Language.h"

namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

const char* const kColumnTitles[] = {
    texts::kTrafficColumnTime,      texts::kTrafficColumnWhat,    texts::kTrafficColumnBytes,
    texts::kTrafficColumnRoundTrip, texts::kTrafficColumnSummary, texts::kTrafficColumnFrame,
};

}  // namespace

// More than a screenful of lines, and the last ones a tick adds.
constexpr qsizetype kCellsHeld = 512;

TrafficModel::TrafficModel(QObject* parent, std::size_t maxExchanges)
    : QAbstractTableModel(parent), m_history(maxExchanges) {
    m_cells.setMaxCost(kCellsHeld);
}

int TrafficModel::FrameRows(int line) const {
    const std::vector<std::uint8_t>* bytes =
        line >= 0 ? m_history.LineBytes(static_cast<std::size_t>(line)) : nullptr;
    if (bytes == nullptr || bytes->size() <= kBytesPerRow) {
        return 0;
    }
    return static_cast<int>((bytes->size() + kBytesPerRow - 1) / kBytesPerRow);
}

std::vector<TrafficModel::Open>::const_iterator TrafficModel::OpenFrom(std::size_t line) const {
    return std::lower_bound(m_open.begin(), m_open.end(), line,
                            [](const Open& open, std::size_t at) { return open.line < at; });
}

void TrafficModel::CountRowsBefore() {
    m_openRows = 0;
    for (Open& open : m_open) {
        open.rowsBefore = m_openRows;
        m_openRows += open.rows;
    }
}

TrafficModel::Place TrafficModel::PlaceOf(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const std::size_t first = m_history.FirstLine();
    const auto rowOf = [first](const Open& open) {
        return static_cast<int>(open.line - first) + open.rowsBefore;
    };
    // The last open frame whose line is at or above the row.
    const auto after =
        std::upper_bound(m_open.begin(), m_open.end(), row,
                         [&rowOf](int at, const Open& open) { return at < rowOf(open); });
    if (after == m_open.begin()) {
        return {row, -1};
    }
    const Open& open = *std::prev(after);
    const int lineRow = rowOf(open);
    if (row > lineRow && row <= lineRow + open.rows) {
        return {static_cast<int>(open.line - first), row - lineRow - 1};
    }
    return {row - open.rowsBefore - (row == lineRow ? 0 : open.rows), -1};
}

int TrafficModel::LineOf(int row) const {
    return PlaceOf(row).line;
}

bool TrafficModel::IsByteRow(int row) const {
    return PlaceOf(row).byteRow >= 0;
}

int TrafficModel::RowOf(int line) const {
    const auto open = OpenFrom(m_history.FirstLine() + static_cast<std::size_t>(line));
    if (open == m_open.begin()) {
        return line;
    }
    const Open& before = *std::prev(open);
    return line + before.rowsBefore + before.rows;
}

bool TrafficModel::IsExpanded(int line) const {
    const std::size_t at = m_history.FirstLine() + static_cast<std::size_t>(line);
    const auto open = OpenFrom(at);
    return line >= 0 && open != m_open.end() && open->line == at;
}

void TrafficModel::SetExpanded(int line, bool expanded) {
    const int rows = FrameRows(line);
    if (rows == 0 || IsExpanded(line) == expanded) {
        return;
    }
    const std::size_t at = m_history.FirstLine() + static_cast<std::size_t>(line);
    const int row = RowOf(line);
    const auto open = m_open.begin() + (OpenFrom(at) - m_open.cbegin());
    if (expanded) {
        beginInsertRows({}, row + 1, row + rows);
        m_open.insert(open, {at, rows, 0});
        CountRowsBefore();
        endInsertRows();
    } else {
        beginRemoveRows({}, row + 1, row + rows);
        m_open.erase(open);
        CountRowsBefore();
        endRemoveRows();
    }
    const QModelIndex arrow = index(row, Time);
    emit dataChanged(arrow, arrow, {kExpansionRole});
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_history.Lines()) + m_openRows;
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TrafficModel::LineText(int line) const {
    return FromStd(m_history.Line(static_cast<std::size_t>(line), TrText));
}

QString TrafficModel::LineTip(int line) const {
    TrafficLine columns = m_history.Columns(static_cast<std::size_t>(line), TrText);
    const std::vector<std::uint8_t>* bytes = std::exchange(columns.bytes, nullptr);
    QString tip = FromStd(TrafficHistory::JoinColumns(columns, TrText));
    if (bytes != nullptr) {
        for (std::size_t at = 0; at < bytes->size(); at += kBytesPerRow) {
            const std::size_t count = std::min(kBytesPerRow, bytes->size() - at);
            tip += QLatin1Char('\n') + FromStd(TrafficHistory::Hex(bytes->data() + at, count));
        }
    }
    return tip;
}

QVariant TrafficModel::ByteRowData(const Place& place, int column) const {
    // A row of the open frame: where it starts, and its bytes.
    const std::vector<std::uint8_t>* bytes =
        m_history.LineBytes(static_cast<std::size_t>(place.line));
    const std::size_t at = static_cast<std::size_t>(place.byteRow) * kBytesPerRow;
    if (bytes == nullptr || at >= bytes->size()) {
        return {};
    }
    if (column == Bytes) {
        return QStringLiteral("+%1").arg(at);
    }
    if (column == Frame) {
        return FromStd(
            TrafficHistory::Hex(bytes->data() + at, std::min(kBytesPerRow, bytes->size() - at)));
    }
    return {};
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != kExpansionRole)) {
        return {};
    }
    const Place place = PlaceOf(index.row());
    if (place.line < 0) {
        return {};
    }
    if (place.byteRow >= 0) {
        return role == Qt::DisplayRole ? ByteRowData(place, index.column()) : QVariant();
    }
    if (role == kExpansionRole) {
        if (index.column() != Time || FrameRows(place.line) == 0) {
            return int(None);
        }
        return int(IsExpanded(place.line) ? Expanded : Expandable);
    }
    // Long frames are cut in the view; the tip has them whole.
    if (role == Qt::ToolTipRole) {
        return LineTip(place.line);
    }
    return Cells(place.line).value(index.column());
}

const QStringList& TrafficModel::Cells(int line) const {
    const std::size_t key = m_history.FirstLine() + static_cast<std::size_t>(line);
    if (const QStringList* held = m_cells.object(key)) {
        return *held;
    }
    const TrafficLine columns = m_history.Columns(static_cast<std::size_t>(line), TrText);
    auto* cells = new QStringList;
    cells->reserve(ColumnCount);
    *cells << FromStd(columns.time) << FromStd(columns.what)
           << (columns.byteCount >= 0 ? QString::number(columns.byteCount) : QString())
           << (columns.roundTripMs ? FromStd(CFormat(TrText(texts::kTrafficRoundTripMs).c_str(),
                                                     *columns.roundTripMs))
                                   : QString())
           << FromStd(columns.summary)
           << (columns.bytes != nullptr
                   ? FromStd(TrafficHistory::Hex(columns.bytes->data(), columns.bytes->size()))
                   : QString());
    m_cells.insert(key, cells);
    return *m_cells.object(key);
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return {};
    }
    return Tr(kColumnTitles[section]);
}

void TrafficModel::Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds) {
    if (record.lateReplyOf) {
        if (const std::optional<std::size_t> line = m_history.MarkLate(*record.lateReplyOf)) {
            const int row = RowOf(static_cast<int>(*line));
            m_cells.remove(m_history.FirstLine() + *line);
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
    const auto lines = static_cast<int>(TrafficHistory::LineCount(record));
    if (lines == 0) {
        return;
    }
    // The oldest lines leave before the new ones come, so rows and history always agree; an
    // open frame goes with its line.
    if (const std::size_t drop = m_history.LinesToDropFor(record); drop > 0) {
        const auto closing = OpenFrom(m_history.FirstLine() + drop);
        int rows = static_cast<int>(drop);
        for (auto open = m_open.cbegin(); open != closing; ++open) {
            rows += open->rows;
        }
        beginRemoveRows({}, 0, rows - 1);
        m_history.DropFor(record);
        m_open.erase(m_open.cbegin(), closing);
        CountRowsBefore();
        endRemoveRows();
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + lines - 1);
    m_history.Append(std::move(record), wallEndMs, offsetSeconds);
    endInsertRows();
}

void TrafficModel::Clear() {
    beginResetModel();
    m_history.Clear();
    m_open.clear();
    m_openRows = 0;
    m_cells.clear();
    endResetModel();
}
