// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/wiring/WiringWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "link/CFormat.h"
#include "meter/Units.h"
#include "monitor/WindowPlacement.h"
#include "monitor/wiring/WiringChoices.h"
#include "monitor/wiring/WiringDiagram.h"
#include "monitor/wiring/WiringDiagramModel.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"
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

// Table rows the window keeps in view before it gives the diagram room.
constexpr int kRowsBeforeDiagram = 6;

}  // namespace

WiringWindow::WiringWindow(SettingsStore& settings, QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_settings(settings),
      m_summary(new QLabel(this)),
      m_result(new QLabel(this)),
      m_old(new QLabel(this)),
      m_secondary(new QComboBox(this)),
      m_nominal(new QLineEdit(this)),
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

    m_old->setObjectName(QStringLiteral("wiringOld"));
    m_old->setWordWrap(true);
    m_old->setStyleSheet(QStringLiteral("QLabel { color: #7a5200; }"));
    m_old->hide();

    // What the check judges by, as meterctl's --ct-secondary and --nominal.
    const StoredWiringChoices choices = m_settings.WiringChoices();
    m_secondary->setObjectName(QStringLiteral("wiringCtSecondary"));
    for (const int amps : {5, 1}) {
        m_secondary->addItem(QStringLiteral("%1 %2").arg(amps).arg(
                                 QString::fromUtf8(meter::SiUnit(meter::Unit::Ampere))),
                             amps);
    }
    m_secondary->setCurrentIndex(m_secondary->findData(choices.ratedSecondaryAmps));
    m_nominal->setObjectName(QStringLiteral("wiringNominal"));
    m_nominal->setPlaceholderText(Tr(texts::kWiringNominalNone));
    m_nominal->setText(choices.nominalKv);
    m_nominal->setMaximumWidth(
        m_nominal->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    connect(m_secondary, &QComboBox::currentIndexChanged, this, &WiringWindow::ChoicesChanged);
    connect(m_nominal, &QLineEdit::textChanged, this, &WiringWindow::ChoicesChanged);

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
    auto* judged = new QHBoxLayout;
    auto* secondaryLabel = new QLabel(Tr(texts::kWiringRatedSecondary), this);
    secondaryLabel->setBuddy(m_secondary);
    auto* nominalLabel = new QLabel(Tr(texts::kWiringNominal), this);
    nominalLabel->setBuddy(m_nominal);
    judged->addWidget(secondaryLabel);
    judged->addWidget(m_secondary);
    judged->addSpacing(16);
    judged->addWidget(nominalLabel);
    judged->addWidget(m_nominal);
    judged->addWidget(
        new QLabel(QString::fromUtf8(meter::SiUnit(meter::Unit::Volt, meter::Prefix::Kilo)), this));
    judged->addStretch(1);
    judged->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(judged);
    layout->addWidget(m_old);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_diagram);

    ShowReport(nullptr);
    resize(960, 580);
}

void WiringWindow::ChoicesChanged() {
    const bool taken = NominalTaken(m_nominal->text());
    m_nominal->setStyleSheet(taken ? QString() : QStringLiteral("QLineEdit { color: #c62828; }"));
    m_nominal->setToolTip(taken ? QString() : Tr(texts::kWiringNominalBad));
    m_settings.SetWiringChoices({m_secondary->currentData().toInt(), m_nominal->text().trimmed()});
    if (isVisible()) {
        Recheck();
    }
}

void WiringWindow::SetFreshness(Freshness freshness) {
    if (freshness == m_freshness) {
        return;
    }
    m_freshness = freshness;
    ShowFreshness();
}

void WiringWindow::ShowFreshness() {
    const bool old = m_freshness != Freshness::Fresh && m_recent.Count() > 0;
    if (old) {
        const char* text = m_freshness == Freshness::MeterSilent ? texts::kWiringOldSilent
                                                                 : texts::kWiringOldStopped;
        const std::string at = m_lastReadingAt.toString(QStringLiteral("HH:mm:ss")).toStdString();
        m_old->setText(QString::fromStdString(CFormat(TrText(text).c_str(), at.c_str())));
    }
    m_old->setVisible(old);
    // The figures stay readable, greyed: they are what the meter said last.
    m_table->setEnabled(!old);
    m_diagram->setEnabled(!old);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const std::optional<meter::Verdict> verdict =
            old ? std::nullopt
                : std::optional(m_report.findings[static_cast<std::size_t>(row)].verdict);
        QTableWidgetItem* cell = m_table->item(row, Verdict);
        cell->setBackground(VerdictColour(verdict));
        cell->setForeground(TextOnVerdict(verdict));
    }
    if (m_result->isVisible()) {
        m_result->setStyleSheet(ColourStyle(old ? std::nullopt : std::optional(m_report.Worst())));
    }
}

void WiringWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A window made short to stay beside the main one keeps its table and drops the diagram.
    const int rows = m_table->verticalHeader()->defaultSectionSize();
    const int room = height() - m_diagram->sizeHint().height();
    m_diagram->setVisible(room >= (kRowsBeforeDiagram + 4) * rows);
}

void WiringWindow::AddReading(const meter::Reading& reading) {
    m_recent.Add(reading);
    m_lastReadingAt = QDateTime::currentDateTime();
    m_freshness = Freshness::Fresh;
    if (isVisible()) {
        Recheck();
    }
}

void WiringWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        MoveBesideParent(*this, m_keepClear);
    }
    Recheck();
}

void WiringWindow::Recheck() {
    const std::optional<meter::Reading> median = m_recent.Median();
    m_report = median ? meter::CheckWiring(*median, WiringSettingsOf(m_settings.WiringChoices()))
                      : meter::WiringReport{};
    ShowReport(median ? &*median : nullptr);
    ShowFreshness();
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
        // Coloured by ShowFreshness, grey when old.
        m_table->item(row, Verdict)->setTextAlignment(Qt::AlignCenter);
        for (const int c : {Measured, Limit}) {
            m_table->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}
