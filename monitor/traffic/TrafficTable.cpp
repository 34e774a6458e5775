// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/traffic/TrafficTable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "monitor/traffic/CachedTextDelegate.h"
#include "monitor/traffic/TrafficModel.h"

namespace {

// The cached texts, the time column moved right of the arrow that opens a frame, drawn as
// the style draws a tree's.
class TrafficDelegate : public CachedTextDelegate {
public:
    explicit TrafficDelegate(TrafficTable* table) : CachedTextDelegate(table), m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        CachedTextDelegate::paint(painter, option, index);
        const int expansion = index.data(TrafficModel::kExpansionRole).toInt();
        if (expansion == TrafficModel::None) {
            return;
        }
        QStyleOptionViewItem arrow = option;
        arrow.rect.setWidth(m_table->Indentation());
        arrow.state |= QStyle::State_Item | QStyle::State_Children;
        if (expansion == TrafficModel::Expanded) {
            arrow.state |= QStyle::State_Open;
        }
        m_table->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, m_table);
    }

protected:
    int Indent(const QModelIndex& index) const override {
        return index.column() == TrafficModel::Time ? m_table->Indentation() : 0;
    }

private:
    TrafficTable* m_table;
};

}  // namespace

TrafficTable::TrafficTable(TrafficModel* model, QWidget* parent)
    : QTableView(parent), m_model(model) {
    setModel(model);
    setItemDelegate(new TrafficDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    FitRowHeight();
}

int TrafficTable::Indentation() const {
    return style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

void TrafficTable::FitRowHeight() {
    // Every row as high as the style sizes a cell of text in the list's font, with room for
    // the taller glyphs of the Chinese texts (which come from a font of their own).
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0 %1").arg(QChar(0x7ED3));
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void TrafficTable::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FitRowHeight();
    }
}

void TrafficTable::Toggle(int row) {
    if (m_model->IsByteRow(row)) {
        return;
    }
    const int line = m_model->LineOf(row);
    m_model->SetExpanded(line, !m_model->IsExpanded(line));
}

int TrafficTable::ArrowAt(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || index.column() != TrafficModel::Time ||
        index.data(TrafficModel::kExpansionRole).toInt() == TrafficModel::None) {
        return -1;
    }
    const QRect cell = visualRect(index);
    return at.x() < cell.left() + Indentation() ? index.row() : -1;
}

void TrafficTable::mousePressEvent(QMouseEvent* event) {
    // The arrow opens or closes the frame and leaves the selection as it was.
    if (const int row = ArrowAt(event->position().toPoint());
        row >= 0 && event->button() == Qt::LeftButton) {
        Toggle(row);
        return;
    }
    QTableView::mousePressEvent(event);
}

void TrafficTable::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // On the arrow, the second click is one more click on it.
    if (const int row = ArrowAt(event->position().toPoint()); row >= 0) {
        Toggle(row);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid()) {
        Toggle(index.row());
    }
}

void TrafficTable::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
        const int line = m_model->LineOf(current.row());
        const bool open = event->key() == Qt::Key_Right;
        if (m_model->IsByteRow(current.row())) {
            // Left from a row of bytes goes up to its line.
            if (!open) {
                selectionModel()->setCurrentIndex(
                    m_model->index(m_model->RowOf(line), current.column()),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        } else {
            m_model->SetExpanded(line, open);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
