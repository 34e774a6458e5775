// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SettingsStore.h"

#include <QDir>
#include <QSettings>

namespace {

const QString kLogFolderKey = QStringLiteral("log/folder");
const QString kLogIntervalKey = QStringLiteral("log/interval");
const QString kSaveFolderKey = QStringLiteral("save/folder");
const QString kPortNumberKey = QStringLiteral("port/number");
const QString kPortPathKey = QStringLiteral("port/path");
const QString kPortBaudKey = QStringLiteral("port/baud");
const QString kPortParityKey = QStringLiteral("port/parity");
const QString kWindowPositionKey = QStringLiteral("window/position");
const QString kWindowGeometryKey = QStringLiteral("window/geometry");
const QString kLanguageKey = QStringLiteral("ui/language");
// The report's fields by their key; "meter" holds the tag, as before there was a panel.
struct ReportKey {
    const char* key;
    QString StoredReportFields::*field;
};
const ReportKey kReportKeys[] = {
    {"report/site", &StoredReportFields::site},
    {"report/panel", &StoredReportFields::panel},
    {"report/meter", &StoredReportFields::tag},
    {"report/maker", &StoredReportFields::maker},
    {"report/model", &StoredReportFields::model},
    {"report/serial", &StoredReportFields::serial},
    {"report/engineer", &StoredReportFields::engineer},
    {"report/customer", &StoredReportFields::customer},
};
const QString kWiringSecondaryKey = QStringLiteral("wiring/ct_secondary");
const QString kWiringNominalKey = QStringLiteral("wiring/nominal_kv");

// 寻找仪表's choices by their key.
struct FindKey {
    const char* key;
    int StoredFindChoices::*field;
};
const FindKey kFindKeys[] = {
    {"find/baud", &StoredFindChoices::baud},
    {"find/parity", &StoredFindChoices::parity},
    {"find/from", &StoredFindChoices::from},
    {"find/to", &StoredFindChoices::to},
    {"find/serial_wait_ms", &StoredFindChoices::serialWaitMs},
    {"find/gateway_wait_ms", &StoredFindChoices::gatewayWaitMs},
};

// A whole number kept under `key`, if one is.
std::optional<int> Number(const QVariant& value) {
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("metermonitor"),
                                             QStringLiteral("metermonitor"))) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::LogFolder() const {
    return Value(kLogFolderKey, QDir::homePath()).toString();
}

void SettingsStore::SetLogFolder(const QString& folder) {
    SetValue(kLogFolderKey, folder);
}

int SettingsStore::LogInterval() const {
    return Number(Value(kLogIntervalKey)).value_or(0);
}

void SettingsStore::SetLogInterval(int seconds) {
    SetValue(kLogIntervalKey, seconds);
}

QString SettingsStore::SaveFolder() const {
    return Value(kSaveFolderKey, QDir::homePath()).toString();
}

void SettingsStore::SetSaveFolder(const QString& folder) {
    SetValue(kSaveFolderKey, folder);
}

StoredReportFields SettingsStore::ReportFields() const {
    StoredReportFields fields;
    for (const ReportKey& key : kReportKeys) {
        fields.*key.field = Value(QString::fromLatin1(key.key)).toString();
    }
    return fields;
}

void SettingsStore::SetReportFields(const StoredReportFields& fields) {
    for (const ReportKey& key : kReportKeys) {
        SetValue(QString::fromLatin1(key.key), fields.*key.field);
    }
}

StoredWiringChoices SettingsStore::WiringChoices() const {
    StoredWiringChoices choices;
    // Anything but the two a CT comes in is taken as the usual 5 A.
    if (Number(Value(kWiringSecondaryKey)) == 1) {
        choices.ratedSecondaryAmps = 1;
    }
    choices.nominalKv = Value(kWiringNominalKey).toString();
    return choices;
}

void SettingsStore::SetWiringChoices(const StoredWiringChoices& choices) {
    SetValue(kWiringSecondaryKey, choices.ratedSecondaryAmps);
    SetValue(kWiringNominalKey, choices.nominalKv);
}

StoredFindChoices SettingsStore::FindChoices() const {
    StoredFindChoices choices;
    for (const FindKey& key : kFindKeys) {
        if (const std::optional<int> number = Number(Value(QString::fromLatin1(key.key)))) {
            choices.*key.field = *number;
        }
    }
    return choices;
}

void SettingsStore::SetFindChoices(const StoredFindChoices& choices) {
    for (const FindKey& key : kFindKeys) {
        m_settings->setValue(QString::fromLatin1(key.key), choices.*key.field);
    }
    m_settings->sync();
}

std::optional<StoredPort> SettingsStore::LastPort() const {
    const std::optional<int> number = Number(Value(kPortNumberKey));
    const std::optional<int> baud = Number(Value(kPortBaudKey));
    const std::optional<int> parity = Number(Value(kPortParityKey));
    if (!number || !baud || !parity) {
        return std::nullopt;
    }
    return StoredPort{*number, Value(kPortPathKey).toString(), *baud, *parity};
}

void SettingsStore::SetLastPort(const StoredPort& port) {
    m_settings->setValue(kPortNumberKey, port.number);
    m_settings->setValue(kPortPathKey, port.path);
    m_settings->setValue(kPortBaudKey, port.baud);
    SetValue(kPortParityKey, port.parity);
}

std::optional<QPoint> SettingsStore::WindowPosition() const {
    const QVariant value = Value(kWindowPositionKey);
    if (!value.canConvert<QPoint>() || value.isNull()) {
        return std::nullopt;
    }
    return value.toPoint();
}

QByteArray SettingsStore::WindowGeometry() const {
    return Value(kWindowGeometryKey).toByteArray();
}

void SettingsStore::SetWindowGeometry(const QByteArray& geometry) {
    SetValue(kWindowGeometryKey, geometry);
    // The point an older version kept would only mislead it now.
    m_settings->remove(kWindowPositionKey);
}

QString SettingsStore::LanguageCode() const {
    return Value(kLanguageKey).toString();
}

void SettingsStore::SetLanguageCode(const QString& code) {
    SetValue(kLanguageKey, code);
}

QVariant SettingsStore::Value(const QString& key, const QVariant& fallback) const {
    return m_settings->value(key, fallback);
}

void SettingsStore::SetValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}
