// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "ui/DialogBase.h"

namespace Ui {
// Declares a dialog that takes an address in through m_byNewAddr and hands the new one back there,
// to be used only after the dialog ends with IDOK.
class CSlaveAddressDlg;
}

// Dialog 146: the new slave address, 0..255.
class CSlaveAddressDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CSlaveAddressDlg(QWidget* parent = nullptr);
    ~CSlaveAddressDlg() override;

    bool OnInitDialog() override;
    bool DoDataExchange(bool save);

    std::uint8_t m_byNewAddr = 0;

protected:
    void accept() override;

private:
    Ui::CSlaveAddressDlg* m_ui;
};
