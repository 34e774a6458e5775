// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/report/ReportDialog.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "link/CFormat.h"
#include "res/ReportTexts.h"
#include "ui/Language.h"

namespace {

// The fields in the order of ReportDialog::kFieldNames, with their labels.
struct FieldRow {
    const char* label;
    QString StoredReportFields::*field;
};
constexpr FieldRow kFieldRows[] = {
    {texts::kReportSite, &StoredReportFields::site},
    {texts::kReportPanel, &StoredReportFields::panel},
    {texts::kReportTag, &StoredReportFields::tag},
    {texts::kReportMaker, &StoredReportFields::maker},
    {texts::kReportModel, &StoredReportFields::model},
    {texts::kReportSerial, &StoredReportFields::serial},
    {texts::kReportEngineer, &StoredReportFields::engineer},
    {texts::kReportCustomer, &StoredReportFields::customer},
};
static_assert(std::size(kFieldRows) == ReportDialog::kFieldNames.size());

}  // namespace

ReportDialog::ReportDialog(const StoredReportFields& fields, std::int64_t startedMs,
                           const QString& suggestedPath, QWidget* parent)
    : QDialog(parent),
      m_startedMs(startedMs),
      m_sinceStart(new QRadioButton(this)),
      m_sinceTime(new QRadioButton(Tr(texts::kReportSinceTime), this)),
      m_since(new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(startedMs), this)),
      m_path(new QLineEdit(suggestedPath, this)) {
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(Tr(texts::kReportTitle));
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = new QLineEdit(fields.*kFieldRows[i].field, this);
        m_fields[i]->setObjectName(QString::fromLatin1(kFieldNames[i]));
    }
    m_sinceStart->setObjectName(QStringLiteral("reportSinceStart"));
    m_sinceTime->setObjectName(QStringLiteral("reportSinceTime"));
    m_since->setObjectName(QStringLiteral("reportSince"));
    m_path->setObjectName(QStringLiteral("reportPath"));

    const QString started =
        QDateTime::fromMSecsSinceEpoch(startedMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_sinceStart->setText(QString::fromStdString(
        CFormat(TrText(texts::kReportSinceStart).c_str(), started.toUtf8().constData())));
    m_sinceStart->setChecked(true);
    m_since->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_since->setCalendarPopup(true);
    m_since->setEnabled(false);
    connect(m_sinceTime, &QRadioButton::toggled, m_since, &QWidget::setEnabled);

    auto* browse = new QPushButton(Tr(texts::kReportBrowse), this);
    browse->setObjectName(QStringLiteral("reportBrowse"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &ReportDialog::Browse);

    auto* since = new QVBoxLayout;
    since->addWidget(m_sinceStart);
    auto* sinceTime = new QHBoxLayout;
    sinceTime->addWidget(m_sinceTime);
    sinceTime->addWidget(m_since, 1);
    since->addLayout(sinceTime);
    auto* file = new QHBoxLayout;
    file->addWidget(m_path, 1);
    file->addWidget(browse);

    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        form->addRow(Tr(kFieldRows[i].label), m_fields[i]);
    }
    form->addRow(Tr(texts::kReportJournal), since);
    form->addRow(Tr(texts::kReportFile), file);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());
}

ReportRequest ReportDialog::Request() const {
    ReportRequest request;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        request.fields.*kFieldRows[i].field = m_fields[i]->text().trimmed();
    }
    request.sinceMs =
        m_sinceTime->isChecked() ? m_since->dateTime().toMSecsSinceEpoch() : m_startedMs;
    request.path = m_path->text().trimmed();
    return request;
}

void ReportDialog::Browse() {
    QString filter;
    const QString path = QFileDialog::getSaveFileName(this, Tr(texts::kReportTitle), m_path->text(),
                                                      Tr(texts::kReportFilter), &filter);
    if (path.isEmpty()) {
        return;
    }
    // A name without an extension takes the kind of the filter chosen.
    if (QFileInfo(path).suffix().isEmpty()) {
        m_path->setText(path + (filter.contains(QStringLiteral("html")) ? QStringLiteral(".html")
                                                                        : QStringLiteral(".pdf")));
    } else {
        m_path->setText(path);
    }
}
