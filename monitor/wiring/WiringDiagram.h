// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "meter/WiringCheck.h"
#include "monitor/wiring/WiringDiagramModel.h"

// The colour of a verdict: green, amber, red, grey for cannot tell; light grey for what is
// not measured (nullopt).
QColor VerdictColour(std::optional<meter::Verdict> verdict);
// The text to write on that colour: white, or black on amber and light grey.
QColor TextOnVerdict(std::optional<meter::Verdict> verdict);

// The three phases drawn as wires from their terminal, each with its voltage, current and
// active power, coloured by its verdict, the suspect ones marked; the line voltages below.
// No phasors: it shows where to look, not angles.
class WiringDiagram : public QWidget {
    Q_OBJECT
public:
    explicit WiringDiagram(QWidget* parent);

    void SetModel(WiringDiagramModel model);
    const WiringDiagramModel& Model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WiringDiagramModel m_model;
};
