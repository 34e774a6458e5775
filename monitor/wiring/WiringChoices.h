// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "meter/WiringSettings.h"
#include "ui/SettingsStore.h"

// The wiring check's settings of the engineer's choices in its window, as meterctl's
// --ct-secondary and --nominal give them: a nominal meterctl would not take counts as none.
meter::WiringSettings WiringSettingsOf(const StoredWiringChoices& choices);

// Whether the typed nominal is empty or one that is taken.
bool NominalTaken(const QString& text);
