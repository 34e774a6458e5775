// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <string>

#include "core/FindChoices.h"
#include "core/LineSweep.h"
#include "res/TextLookup.h"

class QComboBox;
class QLabel;
class QSpinBox;
struct StoredFindChoices;

// 寻找仪表's question before it starts: a baud rate and parity already known (or all), the
// addresses and each probe's wait, with the time the whole plan takes. Through a gateway the
// line settings are the gateway's and only the addresses are searched.
class FindMeterDlg : public QDialog {
    Q_OBJECT
public:
    FindMeterDlg(const FindChoices& preset, bool network, const LineSetting& inForce,
                 QWidget* parent);

    FindChoices Choices() const;

private:
    void ShowPlan();

    bool m_network;
    LineSetting m_inForce;
    QComboBox* m_baud;
    QComboBox* m_parity;
    QSpinBox* m_from;
    QSpinBox* m_to;
    QSpinBox* m_wait;
    QLabel* m_plan;
};

// The search's plan for what the dialog chose.
SweepPlan FindPlan(const FindChoices& choices, bool network, const LineSetting& inForce);
// A time as the dialog and the progress say it: seconds, or minutes once it is long.
std::string DurationText(std::uint64_t ms, TextLookup lookup);
// The choices remembered, checked against the dialog's ranges; and back.
FindChoices ChoicesOf(const StoredFindChoices& stored, bool network);
void Remember(StoredFindChoices& stored, const FindChoices& choices, bool network);
