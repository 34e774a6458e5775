// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// The line of the last port opened, as the store keeps it.
struct StoredPort {
    int number = 1;
    QString path;  // empty: the number names the port
    int baud = 9600;
    int parity = 0;
};

// The record fields of the last commissioning report.
struct StoredReportFields {
    QString site;
    QString panel;
    QString tag;
    QString maker;
    QString model;
    QString serial;
    QString engineer;
    QString customer;
};

// What the wiring check judges by, as the engineer chose it in its window.
struct StoredWiringChoices {
    int ratedSecondaryAmps = 5;  // the CTs' rated secondary, 5 or 1
    QString nominalKv;           // the site's nominal line voltage as typed; empty: none
};

// What 寻找仪表 was last asked to try; its dialog checks them against its ranges.
struct StoredFindChoices {
    int baud = 0;     // 0: every rate
    int parity = -1;  // -1: every parity
    int from = 1;
    int to = 247;
    // Each probe's wait, kept apart for a serial line and a gateway's.
    int serialWaitMs = 100;
    int gatewayWaitMs = 1500;
};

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
    // The log's interval in seconds, 0 for every poll (before the first log too).
    int LogInterval() const;
    void SetLogInterval(int seconds);
    // The folder the last traffic text or trend picture was saved to.
    QString SaveFolder() const;
    void SetSaveFolder(const QString& folder);

    // The fields of the last report; empty before the first.
    StoredReportFields ReportFields() const;
    void SetReportFields(const StoredReportFields& fields);

    // The wiring check's choices; the defaults before the first.
    StoredWiringChoices WiringChoices() const;
    void SetWiringChoices(const StoredWiringChoices& choices);

    // 寻找仪表's choices; the defaults before the first search.
    StoredFindChoices FindChoices() const;
    void SetFindChoices(const StoredFindChoices& choices);

    // The last port opened; nothing before the first.
    std::optional<StoredPort> LastPort() const;
    void SetLastPort(const StoredPort& port);
    // The main window's geometry when it was closed last (QWidget::saveGeometry); empty
    // before the first.
    QByteArray WindowGeometry() const;
    void SetWindowGeometry(const QByteArray& geometry);
    // Where an older version left the main window's frame, if it did.
    std::optional<QPoint> WindowPosition() const;
    // The language chosen for the next start ("zh", "en"); empty when none was chosen.
    QString LanguageCode() const;
    void SetLanguageCode(const QString& code);

    QVariant Value(const QString& key, const QVariant& fallback = {}) const;
    void SetValue(const QString& key, const QVariant& value);

private:
    std::unique_ptr<QSettings> m_settings;
};
