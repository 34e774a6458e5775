// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/trend/TrendWindow.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPen>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <limits>

#include "link/CFormat.h"
#include "monitor/Quantities.h"
#include "monitor/trend/TrendAxis.h"
#include "monitor/trend/TrendColumns.h"
#include "monitor/trend/TrendLines.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"
#include "words/QuantityWords.h"

namespace {

constexpr int kKeyRole = Qt::UserRole;

QString UnitOf(const QString& key) {
    for (const Quantity& q : MeasuredQuantities()) {
        if (QString::fromStdString(q.key) == key) {
            return QString::fromStdString(q.unit);
        }
    }
    return {};
}

QPushButton* NewButton(QWidget* parent, const char* text, const char* name) {
    auto* button = new QPushButton(Tr(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TrendWindow::TrendWindow(SettingsStore& settings, QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_settings(settings),
      m_pick(new QListWidget(this)),
      m_chart(new QChart),
      m_view(new QChartView(m_chart, this)),
      m_timeAxis(new QDateTimeAxis(m_chart)),
      m_stats(new QTableWidget(0, 5, this)),
      m_lines(new TrendLines(m_chart, m_timeAxis)) {
    setObjectName(QStringLiteral("trendWindow"));
    setWindowTitle(Tr(texts::kTrendTitle));
    setModal(false);

    m_pick->setObjectName(QStringLiteral("trendPick"));
    for (const Quantity& q : MeasuredQuantities()) {
        if (!Trendable(q)) {
            continue;
        }
        auto* item =
            new QListWidgetItem(QString::fromStdString(QuantityLabel(q.key, TrText)), m_pick);
        item->setData(kKeyRole, QString::fromStdString(q.key));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // As wide as its longest name (the English ones are long), never cut.
    m_pick->setFixedWidth(m_pick->sizeHintForColumn(0) + 2 * m_pick->frameWidth() +
                          m_pick->verticalScrollBar()->sizeHint().width() + 8);

    m_view->setObjectName(QStringLiteral("trendChart"));
    m_view->setRenderHint(QPainter::Antialiasing, false);
    m_view->setMinimumSize(560, 320);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    m_timeAxis->setTitleText(Tr(texts::kTrendTime));
    m_timeAxis->setTickCount(6);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);

    m_stats->setObjectName(QStringLiteral("trendStats"));
    m_stats->setHorizontalHeaderLabels({Tr(texts::kTrendColumnName), Tr(texts::kTrendColumnMin),
                                        Tr(texts::kTrendColumnMax), Tr(texts::kTrendColumnMean),
                                        Tr(texts::kTrendColumnUnit)});
    m_stats->verticalHeader()->hide();
    m_stats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stats->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_stats->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_stats->setMaximumHeight(150);

    m_pause = NewButton(this, texts::kPause, "trendPause");
    QPushButton* save = NewButton(this, texts::kTrendSavePng, "trendSave");
    QPushButton* close = NewButton(this, texts::kClose, "trendClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(Tr(texts::kTrendSpan), this), 1);
    buttons->addWidget(m_pause);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(Tr(texts::kTrendPick), this));
    left->addWidget(m_pick, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_view, 1);
    right->addWidget(m_stats);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(m_pick, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        SetShown(item->data(kKeyRole).toString(), item->checkState() == Qt::Checked);
    });
    connect(m_pause, &QPushButton::clicked, this, [this] { SetPaused(!m_paused); });
    connect(save, &QPushButton::clicked, this, &TrendWindow::OnSave);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    for (const char* key : {"voltage_a", "voltage_b", "voltage_c"}) {
        SetShown(QString::fromLatin1(key), true);
    }
    resize(900, 600);
}

void TrendWindow::AddTick(std::int64_t atMs, const std::vector<Measurement>& values) {
    m_history.Add(atMs, values);
    if (Drawn()) {
        AppendNewest();
    }
}

bool TrendWindow::Drawn() const {
    // Hidden, minimised or held, the chart is built anew when it shows again.
    return isVisible() && !isMinimized() && !m_paused;
}

std::int64_t TrendWindow::ColumnMs() const {
    // Two pixels a point: the line reads the same, and each point costs Qt Charts its share
    // of the stroke it builds for the whole line on every tick.
    constexpr int kPixelsPerPoint = 2;
    return TrendColumnMs(m_history.SpanMs(),
                         static_cast<int>(m_chart->plotArea().width()) / kPixelsPerPoint);
}

void TrendWindow::AppendNewest() {
    const std::int64_t newest = m_history.NewestMs().value_or(0);
    const double oldest = static_cast<double>(newest - m_history.SpanMs());
    const std::int64_t columnMs = ColumnMs();
    for (auto it = m_series.cbegin(); it != m_series.cend(); ++it) {
        QList<QPointF>& line = m_lines->Of(it.key()).points;
        const std::deque<TrendHistory::Point>& points = m_history.Points(it.key().toStdString());
        if (points.empty()) {
            continue;
        }
        const TrendHistory::Point& p = points.back();
        const QPointF point(static_cast<double>(p.atMs), p.value);
        if (!line.isEmpty() && TrendColumnOf(static_cast<std::int64_t>(line.back().x()),
                                             columnMs) == TrendColumnOf(p.atMs, columnMs)) {
            line.back() = point;
        } else {
            line.append(point);
        }
        qsizetype gone = 0;
        while (gone < line.size() && line.at(gone).x() < oldest) {
            ++gone;
        }
        line.remove(0, gone);
    }
    // While the axes stay, only the newest points moved: that strip is painted again.
    if (ShowRanges()) {
        m_lines->Changed();
    } else {
        m_lines->NewestChanged();
    }
    ShowStats();
}

QValueAxis* TrendWindow::AxisFor(const QString& unit) {
    if (QValueAxis* axis = m_axes.value(unit)) {
        return axis;
    }
    auto* axis = new QValueAxis(m_chart);
    axis->setTitleText(unit.isEmpty() ? Tr(texts::kTrendFactor) : unit);
    const bool leftTaken = std::any_of(m_axes.cbegin(), m_axes.cend(), [](const QValueAxis* a) {
        return a->alignment() == Qt::AlignLeft;
    });
    m_chart->addAxis(axis, leftTaken ? Qt::AlignRight : Qt::AlignLeft);
    m_axes.insert(unit, axis);
    return axis;
}

void TrendWindow::SetShown(const QString& key, bool shown) {
    for (int i = 0; i < m_pick->count(); ++i) {
        QListWidgetItem* item = m_pick->item(i);
        if (item->data(kKeyRole).toString() == key) {
            const QSignalBlocker block(m_pick);
            item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (shown == m_series.contains(key)) {
        return;
    }
    if (shown) {
        auto* series = new QLineSeries(m_chart);
        series->setName(QString::fromStdString(QuantityLabel(key.toStdString(), TrText)));
        m_chart->addSeries(series);
        // The theme's colour in a thin cosmetic pen: it draws on the fast path, where a wide
        // one costs each segment twice.
        QPen pen = series->pen();
        pen.setWidth(1);
        pen.setCosmetic(true);
        series->setPen(pen);
        series->attachAxis(m_timeAxis);
        QValueAxis* axis = AxisFor(UnitOf(key));
        series->attachAxis(axis);
        m_series.insert(key, series);
        // The series stands in the legend; the window draws its line.
        TrendLines::Line& line = m_lines->Of(key);
        line.colour = pen.color();
        line.axis = axis;
    } else {
        m_lines->Remove(key);
        QLineSeries* series = m_series.take(key);
        m_chart->removeSeries(series);
        delete series;
        // An axis no series uses any more goes with the last one.
        const QString unit = UnitOf(key);
        const bool used = std::any_of(m_series.keyBegin(), m_series.keyEnd(),
                                      [&](const QString& other) { return UnitOf(other) == unit; });
        if (!used) {
            if (QValueAxis* axis = m_axes.take(unit)) {
                m_chart->removeAxis(axis);
                delete axis;
            }
        }
    }
    Redraw();
}

const QList<QPointF>* TrendWindow::Line(const QString& key) const {
    const TrendLines::Line* line = m_series.contains(key) ? m_lines->Find(key) : nullptr;
    return line != nullptr ? &line->points : nullptr;
}

QStringList TrendWindow::Shown() const {
    QStringList keys;
    for (const Quantity& q : MeasuredQuantities()) {
        const QString key = QString::fromStdString(q.key);
        if (m_series.contains(key)) {
            keys << key;
        }
    }
    return keys;
}

void TrendWindow::SetPaused(bool paused) {
    m_paused = paused;
    m_pause->setText(Tr(paused ? texts::kResume : texts::kPause));
    if (!paused) {
        Redraw();
    }
}

void TrendWindow::Redraw() {
    const std::int64_t newest = m_history.NewestMs().value_or(QDateTime::currentMSecsSinceEpoch());
    const std::int64_t columnMs = ColumnMs();
    for (auto it = m_series.cbegin(); it != m_series.cend(); ++it) {
        QList<QPointF>& line = m_lines->Of(it.key()).points;
        line.clear();
        for (const TrendHistory::Point& p : TrendOnePerColumn(
                 m_history.Points(it.key().toStdString()), newest - m_history.SpanMs(), columnMs)) {
            line.append(QPointF(static_cast<double>(p.atMs), p.value));
        }
    }
    m_lines->Changed();
    ShowRanges();
    ShowStats();
}

bool TrendWindow::ShowRanges() {
    bool changed = false;
    std::optional<std::int64_t> oldest;
    for (auto it = m_series.cbegin(); it != m_series.cend(); ++it) {
        const std::deque<TrendHistory::Point>& points = m_history.Points(it.key().toStdString());
        if (!points.empty()) {
            oldest = std::min(oldest.value_or(points.front().atMs), points.front().atMs);
        }
    }
    const TrendTimeRange axis =
        TrendSteppedRange(TrendAxisRange(oldest, m_history.NewestMs(), m_history.SpanMs(),
                                         QDateTime::currentMSecsSinceEpoch()),
                          ColumnMs(), m_history.SpanMs());
    // The axis labels are laid out again when it moves: it moves a column at a time, not with
    // each tick inside a column.
    if (m_timeAxis->min().toMSecsSinceEpoch() != axis.fromMs ||
        m_timeAxis->max().toMSecsSinceEpoch() != axis.toMs) {
        changed = true;
        m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(axis.fromMs),
                             QDateTime::fromMSecsSinceEpoch(axis.toMs));
    }
    struct Range {
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
    };
    QHash<QString, Range> ranges;
    for (auto it = m_series.cbegin(); it != m_series.cend(); ++it) {
        Range& range = ranges[UnitOf(it.key())];
        if (const std::optional<TrendHistory::Stats> stats =
                m_history.StatsOf(it.key().toStdString())) {
            range.low = std::min(range.low, stats->min);
            range.high = std::max(range.high, stats->max);
        }
    }
    for (auto it = m_axes.cbegin(); it != m_axes.cend(); ++it) {
        const Range range = ranges.value(it.key());
        QValueAxis* values = it.value();
        const double min = values->min();
        const double max = values->max();
        if (range.low > range.high) {
            values->setRange(0, 1);
        } else {
            // A flat line still gets some room above and below.
            double pad = (range.high - range.low) * 0.05;
            if (pad <= 0) {
                pad = std::max(std::abs(range.high) * 0.01, 0.01);
            }
            values->setRange(range.low - pad, range.high + pad);
        }
        changed = changed || values->min() != min || values->max() != max;
    }
    return changed;
}

void TrendWindow::ShowStats() {
    const QStringList keys = Shown();
    m_stats->setRowCount(static_cast<int>(keys.size()));
    for (int row = 0; row < keys.size(); ++row) {
        const std::string key = keys[row].toStdString();
        const std::string unit = UnitOf(keys[row]).toStdString();
        const std::optional<TrendHistory::Stats> stats = m_history.StatsOf(key);
        const auto text = [&](double value) {
            return stats ? QString::fromStdString(ValueText(unit, value))
                         : Tr(texts::kTrendNoValue);
        };
        const QStringList cells = {QString::fromStdString(QuantityLabel(key, TrText)),
                                   text(stats ? stats->min : 0), text(stats ? stats->max : 0),
                                   text(stats ? stats->mean : 0), QString::fromStdString(unit)};
        for (int column = 0; column < cells.size(); ++column) {
            // Each tick changes a few texts: the cells stay, their texts follow.
            if (QTableWidgetItem* item = m_stats->item(row, column)) {
                if (item->text() != cells[column]) {
                    item->setText(cells[column]);
                }
            } else {
                m_stats->setItem(row, column, new QTableWidgetItem(cells[column]));
            }
        }
    }
}

bool TrendWindow::SaveTo(const QString& path) {
    if (!m_view->grab().save(path, "PNG")) {
        AfxMessageBox(this,
                      QString::fromStdString(CFormat(TrText(texts::kSavePictureFailed).c_str(),
                                                     path.toUtf8().constData())));
        return false;
    }
    return true;
}

void TrendWindow::OnSave() {
    const QString suggested =
        QDir(m_settings.SaveFolder())
            .filePath(
                QStringLiteral("metermonitor-trend-%1.png")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path = QFileDialog::getSaveFileName(this, Tr(texts::kTrendSaveTitle), suggested,
                                                      Tr(texts::kTrendSaveFilter));
    if (path.isEmpty()) {
        return;
    }
    m_settings.SetSaveFolder(QFileInfo(path).absolutePath());
    SaveTo(path);
}

void TrendWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Redraw();
}

void TrendWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Another width, other columns.
    if (Drawn()) {
        Redraw();
    }
}

void TrendWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && Drawn()) {
        Redraw();
    }
}
