// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/trend/TrendLines.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>
#include <QValueAxis>
#include <algorithm>
#include <optional>

namespace {

// Above the plot's background and grid, as Qt Charts puts its series.
constexpr qreal kLinesZ = 10;

}  // namespace

TrendLines::TrendLines(QChart* chart, const QDateTimeAxis* timeAxis)
    : QGraphicsItem(chart), m_timeAxis(timeAxis), m_plot(chart->plotArea()) {
    setZValue(kLinesZ);
    // The exposed part in the style option, so that a paint draws only what it must.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF& plot) {
        prepareGeometryChange();
        m_plot = plot;
    });
}

const TrendLines::Line* TrendLines::Find(const QString& key) const {
    const auto it = m_lines.constFind(key);
    return it == m_lines.constEnd() ? nullptr : &it.value();
}

void TrendLines::NewestChanged() {
    const double fromMs = static_cast<double>(m_timeAxis->min().toMSecsSinceEpoch());
    const double toMs = static_cast<double>(m_timeAxis->max().toMSecsSinceEpoch());
    if (m_plot.isEmpty() || toMs <= fromMs) {
        return;
    }
    std::optional<double> left;
    for (const Line& line : m_lines) {
        if (line.points.size() >= 2) {
            const double x = line.points.at(line.points.size() - 2).x();
            left = std::min(left.value_or(x), x);
        }
    }
    if (!left) {
        update();
        return;
    }
    // A pixel either side for the line's own width.
    const double x = m_plot.left() + (*left - fromMs) * m_plot.width() / (toMs - fromMs) - 1;
    update(QRectF(QPointF(std::max(x, m_plot.left()), m_plot.top()), m_plot.bottomRight()));
}

QRectF TrendLines::boundingRect() const {
    return m_plot;
}

void TrendLines::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const double fromMs = static_cast<double>(m_timeAxis->min().toMSecsSinceEpoch());
    const double toMs = static_cast<double>(m_timeAxis->max().toMSecsSinceEpoch());
    if (m_plot.isEmpty() || toMs <= fromMs) {
        return;
    }
    const QRectF exposed = option->exposedRect.intersected(m_plot);
    if (exposed.isEmpty()) {
        return;
    }
    painter->setClipRect(exposed);
    const double xScale = m_plot.width() / (toMs - fromMs);
    // Only the segments that cross the exposed strip: a tick repaints a few pixels' width.
    const double left = exposed.left() - 1;
    const double right = exposed.right() + 1;
    QPolygonF polyline;
    for (const Line& line : m_lines) {
        if (line.axis == nullptr || line.points.size() < 2 ||
            line.axis->max() <= line.axis->min()) {
            continue;
        }
        // A thin cosmetic pen draws on the raster engine's fast path.
        QPen pen(line.colour);
        pen.setWidth(1);
        pen.setCosmetic(true);
        painter->setPen(pen);
        const double low = line.axis->min();
        const double yScale = m_plot.height() / (line.axis->max() - low);
        const auto at = [&](const QPointF& p) {
            return QPointF(m_plot.left() + (p.x() - fromMs) * xScale,
                           m_plot.bottom() - (p.y() - low) * yScale);
        };
        polyline.clear();
        QPointF previous = at(line.points.front());
        for (qsizetype i = 1; i < line.points.size(); ++i) {
            const QPointF point = at(line.points.at(i));
            if (std::max(previous.x(), point.x()) >= left &&
                std::min(previous.x(), point.x()) <= right) {
                if (polyline.isEmpty()) {
                    polyline << previous;
                }
                polyline << point;
            } else if (!polyline.isEmpty()) {
                painter->drawPolyline(polyline);
                polyline.clear();
            }
            previous = point;
        }
        if (!polyline.isEmpty()) {
            painter->drawPolyline(polyline);
        }
    }
}
