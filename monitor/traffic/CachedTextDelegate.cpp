// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/traffic/CachedTextDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// Every line a screenful of a few hundred lines can show, cell by cell, many times over.
constexpr qsizetype kTextsHeld = 4000;

}  // namespace

CachedTextDelegate::CachedTextDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    m_texts.setMaxCost(kTextsHeld);
}

const QStaticText& CachedTextDelegate::Laid(const QString& text, const QStyleOptionViewItem& option,
                                            int width) const {
    const QString key = option.font.key() + QLatin1Char('\n') + QString::number(width) +
                        QLatin1Char('\n') + QString::number(int(option.textElideMode)) +
                        QLatin1Char('\n') + text;
    if (QStaticText* held = m_texts.object(key)) {
        return *held;
    }
    ++m_layouts;
    const QFontMetrics metrics(option.font);
    auto* laid = new QStaticText(metrics.elidedText(text, option.textElideMode, width));
    laid->setTextFormat(Qt::PlainText);
    laid->setPerformanceHint(QStaticText::AggressiveCaching);
    laid->prepare(QTransform(), option.font);
    m_texts.insert(key, laid);
    return *m_texts.object(key);
}

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The background, the selection and the focus as the style draws them, without the text;
    // a plain cell has none of them.
    if ((cell.state &
         (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) ||
        cell.backgroundBrush.style() != Qt::NoBrush) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
    if (text.isEmpty()) {
        return;
    }
    // The text's place and margin as the style's own item drawing gives them to a cell with
    // neither icon nor check box; asking the style would lay the text out to measure it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = cell.rect.adjusted(margin + Indent(index), 0, -margin, 0);
    if (area.width() <= 0) {
        return;
    }
    const QStaticText& laid = Laid(text, cell, area.width());
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                       : !(cell.state & QStyle::State_Active) ? QPalette::Inactive
                                                                              : QPalette::Normal;
    painter->save();
    painter->setClipRect(area);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const qreal top = area.top() + (area.height() - laid.size().height()) / 2.0;
    painter->drawStaticText(QPointF(area.left(), top), laid);
    painter->restore();
}
