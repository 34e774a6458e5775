// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/wiring/WiringWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "link/CFormat.h"
#include "monitor/WindowPlacement.h"
#include "monitor/wiring/WiringDiagram.h"
#include "monitor/wiring/WiringDiagramModel.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "words/WiringWords.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

void SetCell(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
    if (item->text() != text) {
        item->setText(text);
    }
}

QString ColourStyle(std::optional<meter::Verdict> verdict) {
    return QStringLiteral("QLabel { background: %1; color: %2; padding: 3px 8px; }")
        .arg(VerdictColour(verdict).name(), TextOnVerdict(verdict).name());
}

}  // namespace

WiringWindow::WiringWindow(QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_summary(new QLabel(this)),
      m_result(new QLabel(this)),
      m_table(new QTableWidget(0, Columns, this)),
      m_diagram(new WiringDiagram(this)) {
    setObjectName(QStringLiteral("wiringWindow"));
    setWindowTitle(Tr(texts::kWiringTitle));
    setModal(false);

    m_summary->setObjectName(QStringLiteral("wiringSummary"));
    m_summary->setWordWrap(true);
    m_result->setObjectName(QStringLiteral("wiringResult"));
    QFont bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);

    m_table->setObjectName(QStringLiteral("wiringTable"));
    QStringList columns;
    for (const std::string& column : WiringColumnTexts(TrText)) {
        columns.append(Q(column));
    }
    m_table->setHorizontalHeaderLabels(columns);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Advice, QHeaderView::Stretch);

    auto* close = new QPushButton(Tr(texts::kClose), this);
    close->setObjectName(QStringLiteral("wiringClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    top->addWidget(m_summary, 1);
    top->addWidget(m_result);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_diagram);
    layout->addLayout(buttons);

    ShowReport(nullptr);
    resize(960, 548);
}

void WiringWindow::AddReading(const meter::Reading& reading) {
    m_recent.Add(reading);
    if (isVisible()) {
        Recheck();
    }
}

void WiringWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        MoveBesideParent(*this);
    }
    Recheck();
}

void WiringWindow::Recheck() {
    const std::optional<meter::Reading> median = m_recent.Median();
    m_report = median ? meter::CheckWiring(*median) : meter::WiringReport{};
    ShowReport(median ? &*median : nullptr);
}

void WiringWindow::ShowReport(const meter::Reading* median) {
    m_diagram->SetModel(DiagramOf(median, m_report, TrText));
    if (median == nullptr) {
        m_summary->setText(Tr(texts::kWiringWaiting));
        m_result->clear();
        m_result->hide();
        m_table->setRowCount(0);
        return;
    }
    m_summary->setText(Q(WiringSummaryText(m_report, static_cast<int>(m_recent.Count()), TrText)));
    const meter::Verdict worst = m_report.Worst();
    m_result->setText(
        Q(CFormat(TrText(texts::kWiringResult).c_str(), VerdictText(worst, TrText).c_str())));
    m_result->setStyleSheet(ColourStyle(worst));
    m_result->show();

    m_table->setRowCount(static_cast<int>(m_report.findings.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const meter::WiringFinding& f = m_report.findings[static_cast<std::size_t>(row)];
        const std::array<std::string, 7> cells = WiringRowTexts(f, TrText);
        for (int column = 0; column < Columns; ++column) {
            SetCell(m_table, row, column, Q(cells[static_cast<std::size_t>(column)]));
        }
        QTableWidgetItem* verdict = m_table->item(row, Verdict);
        verdict->setBackground(VerdictColour(f.verdict));
        verdict->setForeground(TextOnVerdict(f.verdict));
        verdict->setTextAlignment(Qt::AlignCenter);
        for (const int c : {Measured, Limit}) {
            m_table->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}
