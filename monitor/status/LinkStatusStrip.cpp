// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/status/LinkStatusStrip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include "res/Texts.h"
#include "ui/Language.h"

namespace {

constexpr int kLampSize = 14;

QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

const char* LampColour(Lamp lamp) {
    switch (lamp) {
        case Lamp::Good:
            return "#1fa83a";
        case Lamp::Skipped:
            return "#f0a000";
        case Lamp::Bad:
            return "#d7261e";
        case Lamp::Off:
            break;
    }
    return "#9a9a9a";
}

QString LampStyle(Lamp lamp) {
    const char* colour = LampColour(lamp);
    return QStringLiteral("background-color: %1; border: 1px solid #505050; border-radius: %2px;")
        .arg(QString::fromLatin1(colour))
        .arg(kLampSize / 2);
}

const char* LampName(Lamp lamp) {
    switch (lamp) {
        case Lamp::Good:
            return "green";
        case Lamp::Skipped:
            return "amber";
        case Lamp::Bad:
            return "red";
        case Lamp::Off:
            break;
    }
    return "grey";
}

}  // namespace

LinkStatusStrip::LinkStatusStrip(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("statusStrip"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    m_lampLabel = NewLabel(this, "statusLamp");
    m_lampLabel->setFixedSize(kLampSize, kLampSize);
    m_ticks = NewLabel(this, "statusTicks");
    m_failed = NewLabel(this, "statusFailed");
    m_share = NewLabel(this, "statusShare");
    m_probes = NewLabel(this, "statusProbes");
    m_lastReply = NewLabel(this, "statusLastReply");
    m_reason = NewLabel(this, "statusReason");
    m_log = NewLabel(this, "statusLog");
    m_log->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_journal = NewLabel(this, "statusJournal");
    m_journal->setStyleSheet(QStringLiteral("color: #b02020;"));
    m_note = NewLabel(this, "statusNote");
    m_meterSettings = NewLabel(this, "statusMeterSettings");
    m_meterSettings->setToolTip(Tr(texts::kStripMeterSettingsTip));
    // Greyed as the stale measurement boxes are; the window's palette keeps disabled text black.
    QPalette palette = m_meterSettings->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
    m_meterSettings->setPalette(palette);
    // The counters on the first line, why the last poll failed on the second; long reasons
    // and paths are cut rather than widen the fixed-size window.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(2);
    int column = 0;
    for (QWidget* w : {static_cast<QWidget*>(m_lampLabel), static_cast<QWidget*>(m_ticks),
                       static_cast<QWidget*>(m_failed), static_cast<QWidget*>(m_share),
                       static_cast<QWidget*>(m_probes), static_cast<QWidget*>(m_lastReply)}) {
        layout->addWidget(w, 0, column++);
    }
    layout->setColumnStretch(column, 1);
    // What the meter holds, at the end of the counters' line.
    layout->addWidget(m_note, 0, ++column);
    layout->addWidget(m_meterSettings, 0, ++column);
    auto* second = new QHBoxLayout;
    second->setSpacing(14);
    for (QLabel* label : {m_reason, m_log, m_journal}) {
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    second->addWidget(m_reason, 3);
    second->addWidget(m_log, 2);
    second->addWidget(m_journal, 3);
    layout->addLayout(second, 1, 0, 1, column + 1);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    Show(Lamp::Off, {});
    ShowJournalProblem(QString());
    ShowMeterSettings(QString(), false);
    ShowNote(QString());
}

void LinkStatusStrip::Show(Lamp lamp, const StripTexts& texts) {
    m_lamp = lamp;
    m_lampLabel->setStyleSheet(LampStyle(lamp));
    m_lampLabel->setProperty("lamp", QString::fromLatin1(LampName(lamp)));
    m_lampLabel->setToolTip(QString::fromStdString(texts.lampTip));
    m_ticks->setText(QString::fromStdString(texts.ticks));
    m_failed->setText(QString::fromStdString(texts.failed));
    m_share->setText(QString::fromStdString(texts.share));
    m_probes->setText(QString::fromStdString(texts.probes));
    m_probes->setVisible(!texts.probes.empty());
    m_lastReply->setText(QString::fromStdString(texts.lastReply));
    const QString reason = QString::fromStdString(texts.reason);
    m_reason->setText(reason);
    m_reason->setToolTip(reason);
}

void LinkStatusStrip::ShowLogFile(const QString& text) {
    m_log->setText(text);
    m_log->setToolTip(text);
    // While not logging the reason has the whole line.
    m_log->setVisible(!text.isEmpty());
}

void LinkStatusStrip::ShowJournalProblem(const QString& text, const QString& tip) {
    m_journal->setText(text);
    m_journal->setToolTip(tip.isEmpty() ? text : tip);
    m_journal->setVisible(!text.isEmpty());
}

void LinkStatusStrip::ShowMeterSettings(const QString& text, bool fresh) {
    m_meterSettings->setText(text);
    m_meterSettings->setEnabled(fresh);
    m_meterSettings->setVisible(!text.isEmpty());
}

void LinkStatusStrip::ShowNote(const QString& text) {
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}
