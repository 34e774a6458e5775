// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SettingsStore.h"

#include <QDir>
#include <QSettings>

namespace {

const QString kLogFolderKey = QStringLiteral("log/folder");
const QString kSaveFolderKey = QStringLiteral("save/folder");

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

QString SettingsStore::SaveFolder() const {
    return Value(kSaveFolderKey, QDir::homePath()).toString();
}

void SettingsStore::SetSaveFolder(const QString& folder) {
    SetValue(kSaveFolderKey, folder);
}

QVariant SettingsStore::Value(const QString& key, const QVariant& fallback) const {
    return m_settings->value(key, fallback);
}

void SettingsStore::SetValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}
