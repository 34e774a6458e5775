// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "ui/DialogBase.h"

namespace Ui {
class CMeterSettingsDlg;
}

// Dialog 131: PT and CT ratios (1..64000) and one of six wiring modes.
class CMeterSettingsDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CMeterSettingsDlg(QWidget* parent = nullptr);
    ~CMeterSettingsDlg() override;

    bool OnInitDialog() override;
    bool DoDataExchange(bool save);

    std::uint8_t m_byWiring = 0;
    unsigned m_nPT = 0;
    unsigned m_nCT = 0;

protected:
    void accept() override;

private:
    Ui::CMeterSettingsDlg* m_ui;
};
