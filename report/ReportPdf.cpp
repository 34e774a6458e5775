// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstdio>
#include <cstdlib>

#include "link/CFormat.h"
#include "report/ReportHtml.h"

namespace report {

namespace {

bool InTable(const QTextBlock& block) {
    return QTextCursor(block).currentTable() != nullptr;
}

int HeadingLevel(const QTextBlock& block) {
    return InTable(block) ? 0 : block.blockFormat().headingLevel();
}

// What a section heading must share its page with: its table's header and first row, or
// without a table the line after it.
QTextBlock KeptWith(const QTextBlock& heading) {
    for (QTextBlock b = heading.next(); b.isValid() && HeadingLevel(b) == 0; b = b.next()) {
        if (QTextTable* table = QTextCursor(b).currentTable()) {
            const int row = table->rows() > 1 ? 1 : 0;
            return table->cellAt(row, 0).firstCursorPosition().block();
        }
    }
    return heading.next().isValid() ? heading.next() : heading;
}

// Qt's layout breaks a page anywhere between blocks and rows: a heading left at the foot of
// a page, its table on the next, is moved over to it. One heading at a time, since moving
// one moves everything below it.
void KeepHeadingsWithTheirTables(QTextDocument& text, qreal pageHeight) {
    QAbstractTextDocumentLayout* layout = text.documentLayout();
    bool moved = true;
    while (moved) {
        moved = false;
        for (QTextBlock b = text.begin(); b.isValid() && !moved; b = b.next()) {
            if (HeadingLevel(b) != 2 ||
                b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
                continue;
            }
            const qreal top = layout->blockBoundingRect(b).top();
            const int page = static_cast<int>(top / pageHeight);
            const int keptPage =
                static_cast<int>(layout->blockBoundingRect(KeptWith(b)).top() / pageHeight);
            // A heading already at the top of its page gains nothing from a break.
            if (keptPage > page && top - page * pageHeight > pageHeight / 20) {
                QTextBlockFormat format;
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(b).mergeBlockFormat(format);
                moved = true;
            }
        }
    }
}

// The page each part begins on: the pages of its titles.
std::vector<int> PartPages(const QTextDocument& text, qreal pageHeight) {
    std::vector<int> pages;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        if (HeadingLevel(b) == 1) {
            pages.push_back(
                static_cast<int>(text.documentLayout()->blockBoundingRect(b).top() / pageHeight));
        }
    }
    return pages;
}

}  // namespace

std::string ReportPdf(const Document& document) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QString::fromStdString(document.title));
        writer.setCreator(QStringLiteral("metermonitor"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
        const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());

        QTextDocument text;
        // Laid out at the writer's resolution, so what is measured is what is printed.
        text.documentLayout()->setPaintDevice(&writer);
        text.setDocumentMargin(0);
        // No ligatures: "fi" stays two letters for whoever searches or copies the text.
        QFont font = text.defaultFont();
        font.setStyleStrategy(QFont::PreferNoShaping);
        text.setDefaultFont(font);
        text.setHtml(QString::fromStdString(ReportHtml(document)));

        QFont footerFont = font;
        footerFont.setPointSizeF(8);
        const QFontMetricsF metrics(footerFont, &writer);
        const qreal footer = metrics.height() * 2;
        const qreal pageHeight = body.height() - footer;
        text.setPageSize(QSizeF(body.width(), pageHeight));
        KeepHeadingsWithTheirTables(text, pageHeight);

        const int pages = text.pageCount();
        const std::vector<int> starts = PartPages(text, pageHeight);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            painter.save();
            painter.translate(0, -page * pageHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page * pageHeight, body.width(), pageHeight);
            // The layout draws whatever reaches into the page: a block on the next page's top
            // edge would be drawn at this one's foot too.
            painter.setClipRect(context.clip);
            text.documentLayout()->draw(&painter, context);
            painter.restore();

            std::size_t part = 0;
            while (part + 1 < starts.size() && part + 1 < document.parts.size() &&
                   starts[part + 1] <= page) {
                ++part;
            }
            const QRectF foot(0, body.height() - metrics.height(), body.width(), metrics.height());
            painter.setFont(footerFont);
            if (part < document.parts.size()) {
                painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromStdString(document.parts[part].footer));
            }
            painter.drawText(
                foot, Qt::AlignRight | Qt::AlignVCenter,
                QString::fromStdString(CFormat(document.pageOf.c_str(), page + 1, pages)));
        }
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
