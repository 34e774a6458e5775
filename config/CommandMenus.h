// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CMeterMonitorDlg;
class QMenuBar;
class SettingsStore;

// The menus of commands on the main window's menu bar: 设置 with this computer's port alone
// and the language of the next start (kept in the store).
void AddSettingsMenu(CMeterMonitorDlg& window, QMenuBar& bar, SettingsStore& store);

// 维护: the accuracy toggle and the factory initialisation, for service work only.
void AddMaintenanceMenu(CMeterMonitorDlg& window, QMenuBar& bar);
