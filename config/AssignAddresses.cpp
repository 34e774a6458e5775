// SPDX-License-Identifier: GPL-3.0-or-later
// 依次设置地址: a command as the others are, polling (timer 1) stopped while its dialog runs
// and started again at its end; the address scan (timer 2) is not touched, and the window's
// own address stays the meter it polls.

#include "config/CAssignAddressDlg.h"
#include "monitor/CMeterMonitorDlg.h"

void CMeterMonitorDlg::OnAssignAddresses() {
    KillTimer(1);
    CAssignAddressDlg dlg(*this);
    dlg.exec();
    SetTimer(1, m_nPollInterval);
}
