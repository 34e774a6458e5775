// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramUi.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>

#include "res/Texts.h"
#include "ui/Language.h"

#ifndef METERMONITOR_VERSION
#define METERMONITOR_VERSION "0.0.0"
#endif

void SetDialogBkColor() {
    QPalette palette = QApplication::palette();
    const QColor background(181, 240, 249);
    const QColor text(0, 0, 0);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(palette);
}

// Outside any namespace, as Q_INIT_RESOURCE requires; the resources live in a static library.
static void InitProgramResources() {
    Q_INIT_RESOURCE(resources);
}

QIcon ProgramIcon() {
    static const bool loaded = (InitProgramResources(), true);
    (void)loaded;
    return QIcon(QStringLiteral(":/icons/metermonitor.png"));
}

QString ProgramVersion() {
    return QStringLiteral(METERMONITOR_VERSION);
}

void ShowProgramHelp(QWidget* parent) {
    QMessageBox box(
        QMessageBox::Information, Tr(texts::kHelpTitle),
        QString::asprintf(TrText(texts::kHelp).c_str(), ProgramVersion().toUtf8().constData()),
        QMessageBox::Ok, parent);
    box.exec();
}
