// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowWiring.h"

#include "app/CCommSettingsDlg.h"
#include "config/CommandWiring.h"
#include "monitor/CMeterMonitorDlg.h"

namespace {

// An empty result means the dialog was cancelled; the edited copy is then dropped with it and the
// caller's preset is untouched.
std::optional<PortChoice> RunPortDialog(QWidget* parent, const PortChoice& preset,
                                        const QString& caption) {
    CCommSettingsDlg dlg(parent);
    // An empty caption keeps the title the form gave.
    if (!caption.isEmpty()) {
        dlg.setWindowTitle(caption);
    }
    dlg.SetChoice(preset);
    if (dlg.DoModal() != IDOK) {
        return std::nullopt;
    }
    return dlg.Choice();
}

}  // namespace

void WireMainWindow(CMeterMonitorDlg& window) {
    WireCommands(window, RunPortDialog);
}
