// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The colours of every dialog and message box: window RGB(181, 240, 249), black text.
void SetDialogBkColor();

// Icon 161, the program's window icon.
QIcon ProgramIcon();

// The program's version, e.g. "2.0.0".
QString ProgramVersion();

// The help text (F1) in a message box.
void ShowProgramHelp(QWidget* parent);
