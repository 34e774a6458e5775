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
#include "res/Texts.h"
#include "ui/Language.h"

ReportDialog::ReportDialog(const StoredReportFields& fields, std::int64_t startedMs,
                           const QString& suggestedPath, QWidget* parent)
    : QDialog(parent),
      m_startedMs(startedMs),
      m_site(new QLineEdit(fields.site, this)),
      m_meter(new QLineEdit(fields.meter, this)),
      m_engineer(new QLineEdit(fields.engineer, this)),
      m_sinceStart(new QRadioButton(this)),
      m_sinceTime(new QRadioButton(Tr(texts::kReportSinceTime), this)),
      m_since(new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(startedMs), this)),
      m_path(new QLineEdit(suggestedPath, this)) {
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(Tr(texts::kReportTitle));
    m_site->setObjectName(QStringLiteral("reportSite"));
    m_meter->setObjectName(QStringLiteral("reportMeter"));
    m_engineer->setObjectName(QStringLiteral("reportEngineer"));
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
    form->addRow(Tr(texts::kReportSite), m_site);
    form->addRow(Tr(texts::kReportMeter), m_meter);
    form->addRow(Tr(texts::kReportEngineer), m_engineer);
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
    request.site = m_site->text().trimmed();
    request.meter = m_meter->text().trimmed();
    request.engineer = m_engineer->text().trimmed();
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
