// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstddef>

#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "monitor/wiring/RecentReadings.h"

class QLabel;
class QTableWidget;
class WiringDiagram;

// "接线检查": the wiring check on the median of the last few decoded readings of the
// window's polling, run again on each one while the window is shown: a row for each finding
// of the checks of the meter's wiring mode, its verdict in colour and what to look at, and a
// diagram of the three phases with the suspect ones marked.
class WiringWindow : public QDialog {
    Q_OBJECT
public:
    explicit WiringWindow(QWidget* parent);

    // A decoded tick's reading.
    void AddReading(const meter::Reading& reading);

    const meter::WiringReport& Report() const { return m_report; }
    std::size_t Readings() const { return m_recent.Count(); }
    const QTableWidget* Table() const { return m_table; }
    const WiringDiagram* Diagram() const { return m_diagram; }

    // The table's columns.
    enum Column { Check, Subject, Verdict, Figure, Measured, Limit, Advice, Columns };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Recheck();
    void ShowReport(const meter::Reading* median);

    RecentReadings m_recent;
    meter::WiringReport m_report;
    QLabel* m_summary;
    QLabel* m_result;
    QTableWidget* m_table;
    WiringDiagram* m_diagram;
    bool m_placed = false;
};
