// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CDialogBase;
class QLineEdit;
class QString;

// Gives the 34 measurement boxes of the main window the look of read-only edits (no white
// field, a sunken static edge) and a width that shows the widest text their formats can
// produce whole, sign included, in the box's own font.
void PrepareMeasurementBoxes(CDialogBase& window);

// The width a line edit needs to show `text` without scrolling it.
int LineEditWidthFor(const QLineEdit& edit, const QString& text);
