// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/wiring/WiringChoices.h"

#include <optional>
#include <string>

meter::WiringSettings WiringSettingsOf(const StoredWiringChoices& choices) {
    meter::WiringSettings settings;
    settings.ctRatedSecondaryAmps = choices.ratedSecondaryAmps == 1 ? 1.0 : 5.0;
    const std::string typed = choices.nominalKv.trimmed().toStdString();
    if (const std::optional<double> kv = meter::ParseNominalKv(typed)) {
        settings.nominalVolts = *kv * 1000.0;
    }
    return settings;
}

bool NominalTaken(const QString& text) {
    const QString typed = text.trimmed();
    return typed.isEmpty() || meter::ParseNominalKv(typed.toStdString()).has_value();
}
