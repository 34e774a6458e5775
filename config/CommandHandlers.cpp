// Placeholder so the UI library links while the commands are being written.
#include "monitor/CMeterMonitorDlg.h"

void CMeterMonitorDlg::OnCommSettings() {}
void CMeterMonitorDlg::OnMeterSettings() {}
void CMeterMonitorDlg::OnChangeSlaveAddr() {}
void CMeterMonitorDlg::OnToggleAccuracy() {}
void CMeterMonitorDlg::OnClearEnergy() {}
void CMeterMonitorDlg::OnRefreshUrg() {}
void CMeterMonitorDlg::OnFactoryInit() {}
void CMeterMonitorDlg::OnReadSysParams() {}
