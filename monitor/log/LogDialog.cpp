// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/log/LogDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "link/CFormat.h"
#include "monitor/log/LogInterval.h"
#include "res/Texts.h"
#include "ui/Language.h"

LogDialog::LogDialog(const LogRequest& preset, QWidget* parent)
    : QDialog(parent), m_path(new QLineEdit(preset.path, this)), m_interval(new QComboBox(this)) {
    setObjectName(QStringLiteral("logDialog"));
    setWindowTitle(Tr(texts::kLogPickTitle));
    m_path->setObjectName(QStringLiteral("logPath"));
    m_interval->setObjectName(QStringLiteral("logInterval"));
    for (const int seconds : LogIntervals()) {
        const QString text =
            seconds == 0
                ? Tr(texts::kLogEveryPoll)
                : QString::fromStdString(CFormat(TrText(texts::kLogEverySeconds).c_str(), seconds));
        m_interval->addItem(text, seconds);
    }
    m_interval->setCurrentIndex(
        std::max(0, m_interval->findData(LogIntervalOrEveryPoll(preset.seconds))));

    auto* browse = new QPushButton(Tr(texts::kLogBrowse), this);
    browse->setObjectName(QStringLiteral("logBrowse"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &LogDialog::Browse);
    auto* file = new QHBoxLayout;
    file->addWidget(m_path, 1);
    file->addWidget(browse);

    auto* note = new QLabel(Tr(texts::kLogIntervalNote), this);
    note->setObjectName(QStringLiteral("logIntervalNote"));
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(Tr(texts::kLogFile), file);
    form->addRow(Tr(texts::kLogInterval), m_interval);
    form->addRow(QString(), note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto named = [this] { m_ok->setEnabled(!m_path->text().trimmed().isEmpty()); };
    connect(m_path, &QLineEdit::textChanged, this, named);
    named();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());
}

LogRequest LogDialog::Request() const {
    return {m_path->text().trimmed(), m_interval->currentData().toInt()};
}

void LogDialog::Browse() {
    // An existing file is appended to, so the question whether to replace it makes no sense.
    const QString path = QFileDialog::getSaveFileName(this, Tr(texts::kLogPickTitle),
                                                      m_path->text(), Tr(texts::kLogFilter),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) {
        m_path->setText(path);
    }
}
