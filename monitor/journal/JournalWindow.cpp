// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/journal/JournalWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cerrno>

#include "link/CFormat.h"
#include "monitor/WindowPlacement.h"
#include "monitor/journal/WindowJournal.h"
#include "monitor/log/FileErrorText.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "words/JournalRows.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTableWidgetItem* Cell(const std::string& text, const std::string& tip) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(Q(tip));
    return item;
}

}  // namespace

JournalWindow::JournalWindow(WindowJournal& journal, QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_journal(journal),
      m_file(new QLabel(this)),
      m_summary(new QLabel(this)),
      m_table(new QTableWidget(0, Columns, this)) {
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(Tr(texts::kJournalTitle));
    setModal(false);

    const std::string path =
        journal.Path().empty() ? TrText(texts::kJournalNoFolder) : journal.Path();
    m_file->setObjectName(QStringLiteral("journalFile"));
    m_file->setText(Q(CFormat(TrText(texts::kJournalFile).c_str(), path.c_str())));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setObjectName(QStringLiteral("journalSummary"));
    m_summary->setWordWrap(true);

    m_table->setObjectName(QStringLiteral("journalTable"));
    QStringList headings;
    for (const std::string& heading : JournalColumnTexts(TrText)) {
        headings.push_back(Q(heading));
    }
    m_table->setHorizontalHeaderLabels(headings);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView* header = m_table->horizontalHeader();
    // Every column as wide as its texts: a long change scrolls rather than being cut.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* close = new QPushButton(Tr(texts::kClose), this);
    close->setObjectName(QStringLiteral("journalClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(&journal, &WindowJournal::Appended, this, [this] {
        if (isVisible()) {
            Reload();
        }
    });
    resize(1080, 420);
}

void JournalWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        MoveBesideParent(*this);
    }
    Reload();
}

void JournalWindow::Reload() {
    QPointer<JournalWindow> self(this);
    m_journal.Read([self](JournalContents& contents) {
        if (self) {
            self->Show(contents);
        }
    });
}

void JournalWindow::Show(const JournalContents& contents) {
    const JournalTable table = JournalTableOf(contents, TrText);
    std::string summary;
    if (contents.error != 0 && contents.error != ENOENT) {
        summary = CFormat(TrText(texts::kJournalReadFailed).c_str(),
                          FileErrorText(contents.error, TrText).c_str());
    } else if (table.rows.empty()) {
        summary = TrText(texts::kJournalEmpty);
    } else {
        summary =
            CFormat(TrText(texts::kJournalCount).c_str(), static_cast<int>(table.rows.size()));
    }
    if (table.leftOut > 0) {
        summary += TrText(texts::kJournalSeparator) +
                   CFormat(TrText(texts::kJournalLeftOut).c_str(), table.leftOut);
    }
    m_summary->setText(Q(summary));

    m_table->setRowCount(static_cast<int>(table.rows.size()));
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const JournalRow& row = table.rows[static_cast<std::size_t>(r)];
        const std::string cells[Columns] = {row.time,  row.program,   row.port,  row.address,
                                            row.asked, row.confirmed, row.change};
        for (int c = 0; c < Columns; ++c) {
            m_table->setItem(r, c, Cell(cells[c], row.detail));
        }
        m_table->item(r, Address)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Red for a write the meter did not confirm; grey where the window does not look.
        if (row.answer == JournalRow::Answer::NotConfirmed) {
            m_table->item(r, Confirmed)->setForeground(QColor(0xb0, 0x20, 0x20));
        } else if (row.answer == JournalRow::Answer::NotJudged) {
            m_table->item(r, Confirmed)->setForeground(QColor(0x70, 0x70, 0x70));
        }
    }
}
