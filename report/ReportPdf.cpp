// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportPdf.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>

#include "report/ReportHtml.h"

namespace report {

std::string ReportPdf(const Document& document) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QString::fromStdString(document.title));
        writer.setCreator(QStringLiteral("metermonitor"));
        // Landscape: the journal's nine columns and the wiring check's seven need the width.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QTextDocument text;
        // No ligatures: "fi" stays two letters for whoever searches or copies the text.
        QFont font = text.defaultFont();
        font.setStyleStrategy(QFont::PreferNoShaping);
        text.setDefaultFont(font);
        text.setHtml(QString::fromStdString(ReportHtml(document)));
        text.print(&writer);
    }
    buffer.close();
    return bytes.toStdString();
}

void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || platform[0] == '\0') {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Qt's own warnings (no runtime folder, say) are not meterctl's to print.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "meterctl: %s\n", text.toLocal8Bit().constData());
        }
    });
    static int argc = 1;
    static char name[] = "meterctl";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: Qt's font database is torn down with it.
    static QGuiApplication* const application = new QGuiApplication(argc, argv);
    (void)application;
}

}  // namespace report
