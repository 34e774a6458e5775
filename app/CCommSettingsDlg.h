// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "core/PortChoice.h"
#include "link/PortNames.h"
#include "ui/DialogBase.h"

namespace Ui {
class CCommSettingsDlg;
}

// Dialog 130: port, baud rate and parity. Shown at start-up and by the communication
// settings command.
class CCommSettingsDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CCommSettingsDlg(QWidget* parent = nullptr);
    ~CCommSettingsDlg() override;

    bool OnInitDialog() override;
    // The drop-down of the port field: these ports, each as wide as it needs (OnInitDialog
    // offers the ports present now).
    void FillPortList(const std::vector<DetectedPort>& ports);
    // Port field -> m_nCommPort / m_strCommPath. Prompts and focuses the field on bad text.
    bool DoDataExchange(bool save);

    // The members as one value, in and out.
    PortChoice Choice() const;
    void SetChoice(const PortChoice& choice);
    // The port of the last run, offered at the head of the port list marked "(上次)", or
    // marked as not found when its device is not there.
    void SetLastPort(const PortChoice& last);
    // The built-in simulated meter's device (--demo), offered first in the port list.
    void SetBuiltInPort(const QString& device) { m_strBuiltInPort = device; }

    int m_nParity = 0;         // 0 none, 1 odd, 2 even
    int m_nBaudRate = 9600;    // 1200, 2400, 4800, 9600 or 19200
    int m_nCommPort = 0;       // port number; kept even when a path was chosen
    QString m_strCommPath;     // device path, empty when a number was entered
    QString m_strLastPort;     // the last run's port (number or path); empty: none
    QString m_strBuiltInPort;  // the built-in simulated meter's device; empty: none

protected:
    void accept() override;

private:
    void OnBaud(int id, int rate);
    void OnParity(int id, int parity);

    Ui::CCommSettingsDlg* m_ui;
};
