// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/traffic/TrafficView.h"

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
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "core/ExchangeObserver.h"
#include "link/CFormat.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficTable.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"
#include "words/ReasonWords.h"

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
      m_list(new TrafficTable(m_model, this)),
      m_count(new QLabel(this)) {
    setObjectName(QStringLiteral("trafficView"));
    setWindowTitle(Tr(texts::kTrafficTitle));
    setModal(false);
    m_list->setObjectName(QStringLiteral("trafficList"));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setToolTip(Tr(texts::kTrafficExpandTip));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_list->setFont(fixed);
    // Widths from sample texts, not from the rows: measuring thousands of rows would cost
    // every tick. A column is as wide as its title or its widest sample.
    const QFontMetrics metrics(fixed);
    const QFontMetrics titles(m_list->horizontalHeader()->font());
    const int pad = 3 * metrics.averageCharWidth();
    const auto width = [&](const char* title, const QStringList& samples) {
        int widest = titles.horizontalAdvance(Tr(title));
        for (const QString& sample : samples) {
            widest = std::max(widest, metrics.horizontalAdvance(sample));
        }
        return widest + pad;
    };
    QHeaderView* header = m_list->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    m_list->setColumnWidth(
        TrafficModel::Time,
        width(texts::kTrafficColumnTime, {QStringLiteral("00:00:00.000")}) + m_list->Indentation());
    m_list->setColumnWidth(
        TrafficModel::What,
        width(texts::kTrafficColumnWhat, {Tr(texts::kTrafficSend), Tr(texts::kTrafficReceive),
                                          Tr(texts::kTrafficDiscard), Tr(texts::kTrafficVerdict)}));
    m_list->setColumnWidth(TrafficModel::Bytes,
                           width(texts::kTrafficColumnBytes, {QStringLiteral("+1200")}));
    m_list->setColumnWidth(TrafficModel::RoundTrip,
                           width(texts::kTrafficColumnRoundTrip, {QStringLiteral("1000 ms")}));
    // Room for the longest common verdicts: a late reply, and the one it came after.
    const QString lateMark = QString::fromStdString(CFormat(
        TrText(texts::kTrafficMarked).c_str(), ReasonText({FailureReason::NoReply}, TrText).c_str(),
        TrText(texts::kTrafficLateCollected).c_str()));
    m_list->setColumnWidth(
        TrafficModel::Summary,
        width(texts::kTrafficColumnSummary,
              {QString::fromStdString(ReasonText({FailureReason::LateReply, 0, 0, 300}, TrText)),
               lateMark}));
    // The frame column shows a row of an expanded frame whole.
    const QString row = QString::fromStdString(TrafficHistory::Hex(
        std::vector<std::uint8_t>(TrafficModel::kBytesPerRow).data(), TrafficModel::kBytesPerRow));
    int columns = width(texts::kTrafficColumnFrame, {row});
    for (int column = TrafficModel::Time; column < TrafficModel::Frame; ++column) {
        columns += m_list->columnWidth(column);
    }
    const int initialWidth = columns + m_list->verticalScrollBar()->sizeHint().width() + 4 * pad;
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
    resize(std::max(1000, initialWidth), 460);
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
        Later(m_followAsked, [this] { m_list->scrollToBottom(); });
    }
    const QDateTime now = QDateTime::currentDateTime();
    m_model->Append(record, record.wallEndMs.value_or(now.toMSecsSinceEpoch()),
                    now.offsetFromUtc());
    // Once for the exchanges that come together.
    Later(m_countAsked, [this] { ShowCount(); });
}

void TrafficView::Later(bool& asked, std::function<void()> what) {
    // A posted call, not a timer of 0 ms: a busy event loop lets those wait, for seconds
    // while it polls.
    if (asked) {
        return;
    }
    asked = true;
    QMetaObject::invokeMethod(
        this,
        [&asked, what = std::move(what)] {
            asked = false;
            what();
        },
        Qt::QueuedConnection);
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
    // A row of an open frame stands for its line; each line once, in order.
    std::set<int> lines;
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows()) {
        lines.insert(m_model->LineOf(row.row()));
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
