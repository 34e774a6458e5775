// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <vector>

#include "meter/MeasurementDecoder.h"
#include "monitor/trend/TrendHistory.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QListWidget;
class QPushButton;
class QTableWidget;
class QValueAxis;
class SettingsStore;
class TrendLines;

// "趋势图": the quantities the user picks over the last 10 minutes, rolling, with the minimum,
// maximum and mean of that span. Fed with the decoded values of every decoded tick.
class TrendWindow : public QDialog {
    Q_OBJECT
public:
    TrendWindow(SettingsStore& settings, QWidget* parent);

    // One decoded tick at wall time atMs (ms since the epoch).
    void AddTick(std::int64_t atMs, const std::vector<Measurement>& values);

    // Which quantities are drawn, by key, in the order of the decoding.
    void SetShown(const QString& key, bool shown);
    QStringList Shown() const;
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    // The chart as a PNG file; false (after a message) when that failed.
    bool SaveTo(const QString& path);

    const TrendHistory& History() const { return m_history; }
    // The points drawn for a quantity, oldest first (nullptr while it is not shown).
    const QList<QPointF>* Line(const QString& key) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Drawn() const;
    std::int64_t ColumnMs() const;
    // The whole picture from the history; the newest tick's points alone.
    void Redraw();
    void AppendNewest();
    // The axes' ranges from the history; true when one of them changed.
    bool ShowRanges();
    void ShowStats();
    QValueAxis* AxisFor(const QString& unit);
    void OnSave();

    SettingsStore& m_settings;
    TrendHistory m_history;
    QListWidget* m_pick;
    QChart* m_chart;
    QChartView* m_view;
    QDateTimeAxis* m_timeAxis;
    QTableWidget* m_stats;
    QPushButton* m_pause;
    QHash<QString, QLineSeries*> m_series;
    QHash<QString, QValueAxis*> m_axes;
    TrendLines* m_lines;
    bool m_paused = false;
};
