// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

class QChart;
class QDateTimeAxis;
class QValueAxis;

// The trend's lines, drawn over the chart's plot area by the window itself. Qt Charts lays a
// line series out whole, its stroke outline and all, on every change of its points or of an
// axis, which cost a tick far more than the rest of it; here a change costs the points it
// touches, and a paint a polyline. The chart keeps a series per line with no points, for its
// legend, colour and axes.
class TrendLines : public QGraphicsItem {
public:
    struct Line {
        QList<QPointF> points;  // x: ms since the epoch, y: the value
        QColor colour;
        const QValueAxis* axis = nullptr;
    };

    TrendLines(QChart* chart, const QDateTimeAxis* timeAxis);

    // The line of a key, made when first asked for.
    Line& Of(const QString& key) { return m_lines[key]; }
    const Line* Find(const QString& key) const;
    void Remove(const QString& key) { m_lines.remove(key); }
    // To be painted again: all of it (an axis changed), or the strip of the newest two points
    // of each line (their last point changed or came, the axes stayed).
    void Changed() { update(); }
    void NewestChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const QDateTimeAxis* m_timeAxis;
    QRectF m_plot;
    QHash<QString, Line> m_lines;
};
