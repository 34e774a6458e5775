// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CMeterMonitorDlg;

// The main window as the program runs it: the configuration commands wired, their port
// commands on dialog 130. Every place that builds the window calls it before showing it.
void WireMainWindow(CMeterMonitorDlg& window);
