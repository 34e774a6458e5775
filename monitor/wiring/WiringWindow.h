// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QRect>
#include <cstddef>

#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "monitor/wiring/RecentReadings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class SettingsStore;
class WiringDiagram;

// "接线检查": the wiring check on the median of the last few decoded readings of the
// window's polling, run again on each one while the window is shown: a row for each finding
// of the checks of the meter's wiring mode, its verdict in colour and what to look at, and a
// diagram of the three phases with the suspect ones marked. The CTs' rated secondary and the
// site's nominal voltage it judges by are fields of its own, remembered in `settings`. A
// result whose readings have stopped coming is marked old.
class WiringWindow : public QDialog {
    Q_OBJECT
public:
    WiringWindow(SettingsStore& settings, QWidget* parent);

    // A decoded tick's reading.
    void AddReading(const meter::Reading& reading);

    // Whether the readings still come: the result stands, or the meter has stopped answering,
    // or polling has stopped.
    enum class Freshness { Fresh, MeterSilent, PollingStopped };
    void SetFreshness(Freshness freshness);
    Freshness CurrentFreshness() const { return m_freshness; }
    // What the window must not cover when it opens beside the main window (screen
    // coordinates): the measurement boxes.
    void SetKeepClear(const QRect& area) { m_keepClear = area; }

    const meter::WiringReport& Report() const { return m_report; }
    std::size_t Readings() const { return m_recent.Count(); }
    const QTableWidget* Table() const { return m_table; }
    const WiringDiagram* Diagram() const { return m_diagram; }

    // The table's columns.
    enum Column { Check, Subject, Verdict, Figure, Measured, Limit, Advice, Columns };

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Recheck();
    void ShowReport(const meter::Reading* median);
    void ShowFreshness();
    void ChoicesChanged();

    SettingsStore& m_settings;
    RecentReadings m_recent;
    meter::WiringReport m_report;
    QDateTime m_lastReadingAt;
    Freshness m_freshness = Freshness::Fresh;
    QRect m_keepClear;
    QLabel* m_summary;
    QLabel* m_result;
    QLabel* m_old;
    QComboBox* m_secondary;
    QLineEdit* m_nominal;
    QTableWidget* m_table;
    WiringDiagram* m_diagram;
    bool m_placed = false;
};
