// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/traffic/TrafficModel.h"

#include <utility>

#include "link/CFormat.h"
#include "res/Texts.h"
#include "ui/Language.h"

namespace {

// Top-level rows carry 0; a row of bytes carries the number of its line (counted from the
// first line ever appended) plus one, which stays right while older lines go.
constexpr quintptr kTopLevel = 0;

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

TrafficModel::TrafficModel(QObject* parent) : QAbstractItemModel(parent) {
    m_cells.setMaxCost(kCellsHeld);
}

int TrafficModel::ChildRows(std::size_t line) const {
    const std::vector<std::uint8_t>* bytes = m_history.LineBytes(line);
    if (bytes == nullptr || bytes->size() <= kBytesPerRow) {
        return 0;
    }
    return static_cast<int>((bytes->size() + kBytesPerRow - 1) / kBytesPerRow);
}

QModelIndex TrafficModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount) {
        return {};
    }
    if (!parent.isValid()) {
        return static_cast<std::size_t>(row) < m_history.Lines()
                   ? createIndex(row, column, kTopLevel)
                   : QModelIndex();
    }
    if (parent.internalId() != kTopLevel ||
        row >= ChildRows(static_cast<std::size_t>(parent.row()))) {
        return {};
    }
    return createIndex(
        row, column,
        static_cast<quintptr>(m_history.FirstLine() + static_cast<std::size_t>(parent.row()) + 1));
}

QModelIndex TrafficModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kTopLevel) {
        return {};
    }
    const std::size_t line = child.internalId() - 1;
    if (line < m_history.FirstLine() || line - m_history.FirstLine() >= m_history.Lines()) {
        return {};
    }
    return createIndex(static_cast<int>(line - m_history.FirstLine()), 0, kTopLevel);
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(m_history.Lines());
    }
    if (parent.internalId() != kTopLevel || parent.column() != 0) {
        return 0;
    }
    return ChildRows(static_cast<std::size_t>(parent.row()));
}

int TrafficModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool TrafficModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QString TrafficModel::LineText(int row) const {
    return FromStd(m_history.Line(static_cast<std::size_t>(row), TrText));
}

QString TrafficModel::LineTip(int row) const {
    TrafficLine line = m_history.Columns(static_cast<std::size_t>(row), TrText);
    const std::vector<std::uint8_t>* bytes = std::exchange(line.bytes, nullptr);
    QString tip = FromStd(TrafficHistory::JoinColumns(line, TrText));
    if (bytes != nullptr) {
        for (std::size_t at = 0; at < bytes->size(); at += kBytesPerRow) {
            const std::size_t count = std::min(kBytesPerRow, bytes->size() - at);
            tip += QLatin1Char('\n') + FromStd(TrafficHistory::Hex(bytes->data() + at, count));
        }
    }
    return tip;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    if (index.internalId() != kTopLevel) {
        // A row of the expanded frame: where it starts, and its bytes.
        const QModelIndex line = parent(index);
        const std::vector<std::uint8_t>* bytes =
            line.isValid() ? m_history.LineBytes(static_cast<std::size_t>(line.row())) : nullptr;
        const std::size_t at = static_cast<std::size_t>(index.row()) * kBytesPerRow;
        if (bytes == nullptr || at >= bytes->size() || role != Qt::DisplayRole) {
            return {};
        }
        if (index.column() == Bytes) {
            return QStringLiteral("+%1").arg(at);
        }
        if (index.column() == Frame) {
            return FromStd(TrafficHistory::Hex(bytes->data() + at,
                                               std::min(kBytesPerRow, bytes->size() - at)));
        }
        return {};
    }
    // Long frames are cut in the view; the tip has them whole.
    if (role == Qt::ToolTipRole) {
        return LineTip(index.row());
    }
    return Cells(index.row()).value(index.column());
}

const QStringList& TrafficModel::Cells(int row) const {
    const std::size_t key = m_history.FirstLine() + static_cast<std::size_t>(row);
    if (const QStringList* held = m_cells.object(key)) {
        return *held;
    }
    const TrafficLine line = m_history.Columns(static_cast<std::size_t>(row), TrText);
    auto* cells = new QStringList;
    cells->reserve(ColumnCount);
    *cells << FromStd(line.time) << FromStd(line.what)
           << (line.byteCount >= 0 ? QString::number(line.byteCount) : QString())
           << (line.roundTripMs
                   ? FromStd(CFormat(TrText(texts::kTrafficRoundTripMs).c_str(), *line.roundTripMs))
                   : QString())
           << FromStd(line.summary)
           << (line.bytes != nullptr
                   ? FromStd(TrafficHistory::Hex(line.bytes->data(), line.bytes->size()))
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
            const int row = static_cast<int>(*line);
            m_cells.remove(m_history.FirstLine() + *line);
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
    const auto lines = static_cast<int>(TrafficHistory::LineCount(record));
    if (lines == 0) {
        return;
    }
    // The oldest lines leave before the new ones come, so rows and history always agree.
    if (const std::size_t drop = m_history.LinesToDropFor(record); drop > 0) {
        beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
        m_history.DropFor(record);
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
    m_cells.clear();
    endResetModel();
}
