// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

// The program's remembered choices, kept between runs in one ini file in the user's
// configuration folder (~/.config/metermonitor/metermonitor.ini). Every remembered choice
// has its accessor here, so the keys live in one place.
class SettingsStore {
public:
    // The program's own file.
    SettingsStore();
    // Another file (tests).
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The folder of the last log file; the user's home before the first.
    QString LogFolder() const;
    void SetLogFolder(const QString& folder);
    // The folder the last traffic text or trend picture was saved to.
    QString SaveFolder() const;
    void SetSaveFolder(const QString& folder);

    QVariant Value(const QString& key, const QVariant& fallback = {}) const;
    void SetValue(const QString& key, const QVariant& value);

private:
    std::unique_ptr<QSettings> m_settings;
};
