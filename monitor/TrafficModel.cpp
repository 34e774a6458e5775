// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/TrafficModel.h"
#include "ui/Language.h"

#include <utility>

TrafficModel::TrafficModel(QObject* parent) : QAbstractListModel(parent) {}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_history.Lines());
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    // Long lines are cut in the list; the tip shows them whole.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return QString::fromStdString(m_history.Line(static_cast<std::size_t>(index.row()), TrText));
}

void TrafficModel::Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds) {
    // The oldest lines leave before the new ones come, so rows and history always agree.
    if (const std::size_t drop = m_history.LinesToDropFor(record); drop > 0) {
        beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
        m_history.DropFor(record);
        endRemoveRows();
    }
    const int first = rowCount();
    const auto lines = static_cast<int>(TrafficHistory::LineCount(record));
    beginInsertRows({}, first, first + lines - 1);
    m_history.Append(std::move(record), wallEndMs, offsetSeconds);
    endInsertRows();
}

void TrafficModel::Clear() {
    // A reset makes views discard their indexes, so those of expanded frames go as well.
    beginResetModel();
    m_history.Clear();
    endResetModel();
}
