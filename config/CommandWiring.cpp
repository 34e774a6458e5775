// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/CommandWiring.h"

#include <QPushButton>
#include <utility>

#include "config/CommandMenus.h"
#include "monitor/MonitorViews.h"
#include "res/resource.h"

namespace {

// Connects the main window's command buttons to their handlers and adds the settings menu.
// WireCommands walks a table of control ids and member functions, and each click passes its
// handler to window.Command. It is meant to run once per window: a second run would connect every
// button again, and one click would then run its command twice.
struct ButtonHandler {
    int id;
    void (CMeterMonitorDlg::*handler)();
};
constexpr ButtonHandler kButtonHandlers[] = {
    {IDC_COMM_SETTINGS, &CMeterMonitorDlg::OnCommSettings},
    {IDC_METER_SETTINGS, &CMeterMonitorDlg::OnMeterSettings},
    {IDC_CHANGE_ADDR, &CMeterMonitorDlg::OnChangeSlaveAddr},
    {IDC_ACCURACY, &CMeterMonitorDlg::OnToggleAccuracy},
    {IDC_REFRESH_URG, &CMeterMonitorDlg::OnRefreshUrg},
    {IDC_FACTORY_INIT, &CMeterMonitorDlg::OnFactoryInit},
    {IDC_READ_SYSPARAMS, &CMeterMonitorDlg::OnReadSysParams},
    {IDC_CLEAR_ENERGY, &CMeterMonitorDlg::OnClearEnergy},
};

}  // namespace

void WireCommands(CMeterMonitorDlg& window, PortDialog portDialog) {
    // Until this is set, ChoosePort returns nothing and both port commands behave as if cancelled.
    window.m_portDialog = std::move(portDialog);
    for (const ButtonHandler& entry : kButtonHandlers) {
        auto* button = qobject_cast<QPushButton*>(window.GetDlgItem(entry.id));
        const auto handler = entry.handler;
        QObject::connect(button, &QPushButton::clicked, &window, [&window, handler] {
            window.Command([&window, handler] { (window.*handler)(); });
        });
    }
    AddSettingsMenu(window, *window.Views().MenuBar(), window.Views().Settings());
}
