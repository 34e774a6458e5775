// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/CMeterMonitorDlg.h"

// Connects the configuration buttons of the main window to their handlers and adds the 设置
// menu; the port commands run `portDialog`. Call it once, before the window is shown.
void WireCommands(CMeterMonitorDlg& window, PortDialog portDialog);
