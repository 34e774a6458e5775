// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "ui/SettingsStore.h"

class QDateTimeEdit;
class QLineEdit;
class QRadioButton;

// What the commissioning report is asked for: the record's fields, the journal's lines from
// when on, and the file (.pdf or .html).
struct ReportRequest {
    StoredReportFields fields;
    std::int64_t sinceMs = 0;
    QString path;
};

// 调试报告: the record's fields (site, panel, the meter's tag and nameplate, engineer and
// customer; those of the last report to begin with), from when on the journal's writes are
// listed (the program's start unless another time is chosen), and the file, picked with a
// save dialog; hands back what was asked.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const StoredReportFields& fields, std::int64_t startedMs,
                 const QString& suggestedPath, QWidget* parent);

    ReportRequest Request() const;

    // The fields' edits by object name, in the order shown.
    static constexpr std::array<const char*, 8> kFieldNames = {
        "reportSite",  "reportPanel",  "reportTag",      "reportMaker",
        "reportModel", "reportSerial", "reportEngineer", "reportCustomer"};

private:
    void Browse();

    std::int64_t m_startedMs;
    std::array<QLineEdit*, kFieldNames.size()> m_fields{};
    QRadioButton* m_sinceStart;
    QRadioButton* m_sinceTime;
    QDateTimeEdit* m_since;
    QLineEdit* m_path;
};
