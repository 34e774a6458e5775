// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/TrafficView.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/ExchangeObserver.h"
#include "link/CFormat.h"
#include "monitor/TrafficModel.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"

namespace {

QPushButton* AddButton(QHBoxLayout* row, QWidget* parent, const char* text, const char* name) {
    auto* button = new QPushButton(Tr(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

TrafficView::TrafficView(ExchangeObserverSeat& link, SettingsStore& settings, QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_link(link),
      m_settings(settings),
      m_model(new TrafficModel(this)),
      m_list(new QTreeView(this)),
      m_count(new QLabel(this)) {
    setObjectName(QStringLiteral("trafficView"));
    setWindowTitle(Tr(texts::kTrafficTitle));
    setModal(false);
    m_list->setObjectName(QStringLiteral("trafficList"));
    m_list->setModel(m_model);
    m_list->setUniformRowHeights(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setExpandsOnDoubleClick(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setToolTip(Tr(texts::kTrafficExpandTip));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_list->setFont(fixed);
    // Widths from sample texts, not from the rows: measuring thousands of rows would cost
    // every tick.
    const QFontMetrics metrics(fixed);
    const auto width = [&metrics](const QString& sample) {
        return metrics.horizontalAdvance(sample) + 3 * metrics.averageCharWidth();
    };
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    m_list->setColumnWidth(TrafficModel::Time,
                           width(QStringLiteral("00:00:00.000")) + m_list->indentation());
    m_list->setColumnWidth(TrafficModel::What, width(Tr(texts::kTrafficReceive)) +
                                                   width(Tr(texts::kTrafficColumnWhat)) / 2);
    m_list->setColumnWidth(TrafficModel::Bytes, width(QStringLiteral("+1200")));
    m_list->setColumnWidth(TrafficModel::RoundTrip, width(QStringLiteral("1000 ms")));
    m_list->setColumnWidth(TrafficModel::Summary, width(QString(34, QLatin1Char('m'))));
    m_count->setObjectName(QStringLiteral("trafficCount"));

    auto* buttons = new QHBoxLayout;
    m_pause = AddButton(buttons, this, texts::kPause, "trafficPause");
    QPushButton* clear = AddButton(buttons, this, texts::kClear, "trafficClear");
    QPushButton* copy = AddButton(buttons, this, texts::kCopy, "trafficCopy");
    QPushButton* save = AddButton(buttons, this, texts::kSave, "trafficSave");
    buttons->addWidget(m_count, 1);
    QPushButton* close = AddButton(buttons, this, texts::kClose, "trafficClose");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_pause, &QPushButton::clicked, this, [this] { SetPaused(!m_paused); });
    connect(clear, &QPushButton::clicked, this, &TrafficView::Clear);
    connect(copy, &QPushButton::clicked, this, &TrafficView::Copy);
    connect(save, &QPushButton::clicked, this, &TrafficView::OnSave);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    m_followLater.setSingleShot(true);
    m_followLater.setInterval(0);
    connect(&m_followLater, &QTimer::timeout, m_list, &QTreeView::scrollToBottom);
    resize(1000, 460);
    ShowCount();
}

TrafficView::~TrafficView() {
    if (m_link.Observer() == this) {
        m_link.SetObserver(nullptr);
    }
}

void TrafficView::OnExchange(const ExchangeRecord& record) {
    // Runs inside the exchange's tick: store it; the list follows once the tick is over.
    QScrollBar* bar = m_list->verticalScrollBar();
    if (bar->value() == bar->maximum()) {
        m_followLater.start();
    }
    const QDateTime now = QDateTime::currentDateTime();
    m_model->Append(record, now.toMSecsSinceEpoch(), now.offsetFromUtc());
    ShowCount();
}

void TrafficView::Watch(bool shown) {
    if (shown && !m_paused) {
        m_link.SetObserver(this);
    } else if (m_link.Observer() == this) {
        m_link.SetObserver(nullptr);
    }
}

void TrafficView::SetPaused(bool paused) {
    m_paused = paused;
    m_pause->setText(Tr(paused ? texts::kResume : texts::kPause));
    Watch(isVisible());
    ShowCount();
}

void TrafficView::Clear() {
    m_model->Clear();
    ShowCount();
}

void TrafficView::Copy() {
    // A row of an expanded frame stands for its line; each line once, in order.
    std::set<int> lines;
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows()) {
        const QModelIndex line = row.parent().isValid() ? row.parent() : row;
        lines.insert(line.row());
    }
    QString text;
    if (lines.empty()) {
        text = QString::fromStdString(m_model->History().Text(TrText));
    } else {
        for (int line : lines) {
            text += m_model->LineText(line) + QLatin1Char('\n');
        }
    }
    QApplication::clipboard()->setText(text);
}

bool TrafficView::SaveTo(const QString& path) {
    QFile file(path);
    const QByteArray bytes = QByteArray::fromStdString(m_model->History().Text(TrText));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        AfxMessageBox(this, QString::fromStdString(CFormat(
                                TrText(texts::kSaveFailed).c_str(), path.toUtf8().constData(),
                                file.errorString().toUtf8().constData())));
        return false;
    }
    return true;
}

void TrafficView::OnSave() {
    const QString suggested =
        QDir(m_settings.SaveFolder())
            .filePath(
                QStringLiteral("metermonitor-traffic-%1.txt")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path = QFileDialog::getSaveFileName(this, Tr(texts::kTrafficSaveTitle), suggested,
                                                      Tr(texts::kTrafficSaveFilter));
    if (path.isEmpty()) {
        return;
    }
    m_settings.SetSaveFolder(QFileInfo(path).absolutePath());
    SaveTo(path);
}

void TrafficView::ShowCount() {
    QString text = QString::fromStdString(CFormat(
        TrText(texts::kTrafficCount).c_str(), static_cast<int>(m_model->History().Exchanges())));
    if (m_paused) {
        text += Tr(texts::kTrafficPausedNote);
    }
    m_count->setText(text);
}

void TrafficView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Watch(true);
}

void TrafficView::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    Watch(false);
}
