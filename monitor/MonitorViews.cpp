// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MonitorViews.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QUrl>

#include "core/Journal.h"
#include "format/Time.h"
#include "link/CFormat.h"
#include "link/NetworkPort.h"
#include "link/SettingsText.h"
#include "meter/MeasurementDecoder.h"
#include "meter/Reading.h"
#include "monitor/MeterTexts.h"
#include "monitor/Quantities.h"
#include "monitor/WindowPlacement.h"
#include "monitor/journal/JournalWindow.h"
#include "monitor/journal/WindowJournal.h"
#include "monitor/log/CsvRows.h"
#include "monitor/log/FileErrorText.h"
#include "monitor/log/LogDialog.h"
#include "monitor/report/ReportDialog.h"
#include "monitor/status/LinkStatusStrip.h"
#include "monitor/traffic/TrafficView.h"
#include "monitor/trend/TrendWindow.h"
#include "monitor/wiring/WiringChoices.h"
#include "monitor/wiring/WiringWindow.h"
#include "report/CertificateNumber.h"
#include "report/ReportBuilder.h"
#include "report/ReportFile.h"
#include "report/ReportJournal.h"
#include "res/ReportTexts.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"
#include "words/ReasonWords.h"

namespace {

const QColor kStaleText(150, 150, 150);
const QColor kFreshText(0, 0, 0);

}  // namespace

MonitorViews::MonitorViews(CDialogBase& window, QBoxLayout* windowLayout,
                           ExchangeObserverSeat& link, std::function<WindowLineState()> state,
                           LineWorker::Mode journal)
    : m_window(window),
      m_link(link),
      m_state(std::move(state)),
      m_settings(std::make_unique<SettingsStore>()),
      m_menuBar(new QMenuBar(&window)),
      m_strip(new LinkStatusStrip(&window)),
      m_journal(std::make_unique<WindowJournal>(journal, JournalPathOfEnvironment())),
      m_startedMs(QDateTime::currentMSecsSinceEpoch()) {
    connect(m_journal.get(), &WindowJournal::Appended, this, &MonitorViews::JournalAppended);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    windowLayout->setMenuBar(m_menuBar);
    windowLayout->addWidget(m_strip);
    BuildMenu();
    m_refreshLater.setSingleShot(true);
    m_refreshLater.setInterval(0);
    connect(&m_refreshLater, &QTimer::timeout, this, &MonitorViews::Refresh);
    Refresh();
}

MonitorViews::~MonitorViews() {
    // The row an interval holds is the last poll of it: it goes to the file too.
    if (m_log.IsOpen()) {
        if (const std::optional<std::string> row = m_logRows.Flush()) {
            m_log.Append(*row);
        }
    }
    // The views watch the window's link: they go before it does.
    delete m_traffic;
    delete m_trend;
    delete m_wiring;
    delete m_journalView;
}

TrafficView* MonitorViews::Traffic() const {
    return m_traffic;
}

TrendWindow* MonitorViews::Trend() const {
    return m_trend;
}

WiringWindow* MonitorViews::Wiring() const {
    return m_wiring;
}

JournalWindow* MonitorViews::JournalView() const {
    return m_journalView;
}

void MonitorViews::BuildMenu() {
    QMenu* view = m_menuBar->addMenu(Tr(texts::kMenuView));
    QAction* traffic = view->addAction(Tr(texts::kMenuTraffic));
    traffic->setObjectName(QStringLiteral("actionTraffic"));
    connect(traffic, &QAction::triggered, this, &MonitorViews::OpenTraffic);
    QAction* trend = view->addAction(Tr(texts::kMenuTrend));
    trend->setObjectName(QStringLiteral("actionTrend"));
    connect(trend, &QAction::triggered, this, &MonitorViews::OpenTrend);
    view->addSeparator();
    m_resetCounts = view->addAction(Tr(texts::kMenuResetCounts));
    m_resetCounts->setObjectName(QStringLiteral("actionResetCounts"));
    connect(m_resetCounts, &QAction::triggered, this, &MonitorViews::ResetCounts);
    m_strip->addAction(m_resetCounts);
    QAction* wiring = view->addAction(Tr(texts::kMenuWiring));
    wiring->setObjectName(QStringLiteral("actionWiring"));
    connect(wiring, &QAction::triggered, this, &MonitorViews::OpenWiring);
    QAction* journal = view->addAction(Tr(texts::kMenuJournal));
    journal->setObjectName(QStringLiteral("actionJournal"));
    connect(journal, &QAction::triggered, this, &MonitorViews::OpenJournal);

    QMenu* log = m_menuBar->addMenu(Tr(texts::kMenuLog));
    m_logStart = log->addAction(Tr(texts::kMenuLogStart));
    m_logStart->setObjectName(QStringLiteral("actionLogStart"));
    connect(m_logStart, &QAction::triggered, this, &MonitorViews::PickLogFile);
    m_logStop = log->addAction(Tr(texts::kMenuLogStop));
    m_logStop->setObjectName(QStringLiteral("actionLogStop"));
    connect(m_logStop, &QAction::triggered, this, &MonitorViews::StopLog);
    log->addSeparator();
    m_report = log->addAction(Tr(texts::kMenuReport));
    m_report->setObjectName(QStringLiteral("actionReport"));
    connect(m_report, &QAction::triggered, this, &MonitorViews::OpenReport);
    ShowLogState();
}

void MonitorViews::OpenTraffic() {
    if (!m_traffic) {
        m_traffic = new TrafficView(m_link, *m_settings, &m_window);
        MoveBesideParent(*m_traffic);
    }
    m_traffic->show();
    m_traffic->raise();
    m_traffic->activateWindow();
}

void MonitorViews::OpenTrend() {
    if (!m_trend) {
        m_trend = new TrendWindow(*m_settings, &m_window);
        MoveBesideParent(*m_trend);
    }
    m_trend->show();
    m_trend->raise();
    m_trend->activateWindow();
}

void MonitorViews::OpenWiring() {
    if (!m_wiring) {
        m_wiring = new WiringWindow(*m_settings, &m_window);
        m_wiring->SetKeepClear(MeasurementArea());
        ShowFreshness();
    }
    m_wiring->show();
    m_wiring->raise();
    m_wiring->activateWindow();
}

void MonitorViews::OpenJournal() {
    if (!m_journalView) {
        m_journalView = new JournalWindow(*m_journal, &m_window);
    }
    m_journalView->show();
    m_journalView->raise();
    m_journalView->activateWindow();
}

void MonitorViews::JournalAppended(int error, bool tell) {
    if (error == 0) {
        m_strip->ShowJournalProblem(QString());
        return;
    }
    if (!tell) {
        return;
    }
    // Said once, in the strip: a box would stand in the way of the command that wrote.
    const std::string path =
        m_journal->Path().empty() ? TrText(texts::kJournalNoFolder) : m_journal->Path();
    const std::string cause = FileErrorText(error, TrText);
    m_strip->ShowJournalProblem(
        QString::fromStdString(CFormat(TrText(texts::kJournalWriteFailed).c_str(), cause.c_str())),
        QString::fromStdString(
            CFormat(TrText(texts::kJournalWriteFailedTip).c_str(), path.c_str(), cause.c_str())));
}

void MonitorViews::PollTicked(const PollOutcome& outcome) {
    const std::optional<meter::SettingsBlock> settings =
        outcome.settingsData
            ? std::optional(meter::ParseSettingsBlock(outcome.settingsData->data()))
            : std::nullopt;
    m_journal->Polled(settings);
    if (settings) {
        m_polledSettings = settings;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const std::int64_t nowMs = now.toMSecsSinceEpoch();
    m_status.PollTick(outcome.Decoded(), outcome.Verdict(), nowMs, outcome.SkippedBytes());
    if (m_log.IsOpen()) {
        CsvTick tick;
        tick.timestamp = format::IsoTime(nowMs, now.offsetFromUtc());
        // Until a settings block came, nothing is known of the settings.
        if (outcome.settingsKnown) {
            tick.settings = outcome.settingsInForce;
        }
        tick.reading = outcome.reading;
        tick.verdict = outcome.Verdict();
        LogTick(nowMs, tick);
    }
    if (m_trend && outcome.reading) {
        m_trend->AddTick(nowMs, outcome.reading->quantities);
    }
    if (m_wiring && outcome.reading) {
        m_wiring->AddReading(*outcome.reading);
    }
    if (outcome.reading) {
        m_lastReading = outcome.reading;
        m_lastReadingMs = nowMs;
        m_recentReadings.Add(*outcome.reading);
    }
    Refresh();
    m_refreshLater.start();
}

void MonitorViews::ScanStarted() {
    m_status.ScanStarted();
    Refresh();
}

void MonitorViews::ProbeTicked(const ProbeOutcome& outcome, int address) {
    if (outcome.probed) {
        m_status.ProbeTick(address, outcome.probe.result.Found());
    }
    Refresh();
}

void MonitorViews::ResetCounts() {
    m_status.ResetCounts();
    Refresh();
}

void MonitorViews::LogTick(std::int64_t ms, const CsvTick& tick) {
    if (const std::optional<std::string> row = m_logRows.Poll(ms, CsvRow(tick, TrText))) {
        WriteLogRow(*row);
    }
}

void MonitorViews::WriteLogRow(const std::string& row) {
    const int error = m_log.Append(row);
    if (error == 0) {
        return;
    }
    // Once: logging ends here, polling goes on. The message waits until the tick is over.
    const QString text =
        QString::fromStdString(CFormat(TrText(texts::kLogWriteFailed).c_str(), m_log.Path().c_str(),
                                       FileErrorText(error, TrText).c_str()));
    m_log.Close();
    ShowLogState();
    QTimer::singleShot(0, this, [this, text] { AfxMessageBox(&m_window, text); });
}

void MonitorViews::Refresh() {
    const WindowLineState state = m_state();
    m_status.SetLine(state.polling, state.portOpen, state.scanning);
    m_status.SetLineSettings(state.baud, state.parity);
    m_status.SetNetworkLine(IsNetworkPortName(state.port));
    const QDateTime now = QDateTime::currentDateTime();
    m_strip->Show(m_status.CurrentLamp(), m_status.Texts(now.offsetFromUtc(), TrText));
    m_strip->ShowMeterSettings(
        m_polledSettings ? QString::fromStdString(MeterSettingsText(*m_polledSettings, TrText))
                         : QString(),
        !m_status.Stale());
    ShowGreyed(m_status.Stale());
    ShowFreshness();
}

void MonitorViews::ShowFreshness() {
    if (!m_wiring) {
        return;
    }
    // Old by the boxes' measure: two ticks without a reading, or no polling.
    using Freshness = WiringWindow::Freshness;
    m_wiring->SetFreshness(!m_status.Stale()   ? Freshness::Fresh
                           : m_state().polling ? Freshness::MeterSilent
                                               : Freshness::PollingStopped);
}

QRect MonitorViews::MeasurementArea() const {
    QRect area;
    for (const Quantity& q : MeasuredQuantities()) {
        if (const QWidget* box = m_window.GetDlgItem(q.id); box != nullptr && box->isVisible()) {
            area |= QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
        }
    }
    return area;
}

void MonitorViews::ShowNote(const QString& text) {
    m_strip->ShowNote(text);
}

void MonitorViews::ShowGreyed(bool greyed) {
    if (m_greyed == greyed) {
        return;
    }
    m_greyed = greyed;
    // Only the colour changes: the texts stay as they are.
    for (const Quantity& q : MeasuredQuantities()) {
        if (QWidget* box = m_window.GetDlgItem(q.id)) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Text, greyed ? kStaleText : kFreshText);
            box->setPalette(palette);
        }
    }
}

bool MonitorViews::StartLog(const QString& path, int seconds) {
    StopLog();
    m_logRows = LogRowPicker(seconds);
    const int error = m_log.Open(path.toStdString(), CsvHeader());
    if (error != 0) {
        AfxMessageBox(&m_window,
                      QString::fromStdString(CFormat(TrText(texts::kLogOpenFailed).c_str(),
                                                     path.toUtf8().constData(),
                                                     FileErrorText(error, TrText).c_str())));
        ShowLogState();
        return false;
    }
    m_settings->SetLogFolder(QFileInfo(path).absolutePath());
    m_settings->SetLogInterval(m_logRows.Seconds());
    ShowLogState();
    if (m_log.Diverted()) {
        AfxMessageBox(&m_window, QString::fromStdString(
                                     CFormat(TrText(texts::kLogOtherColumns).c_str(),
                                             path.toUtf8().constData(), m_log.Path().c_str())));
    }
    return true;
}

void MonitorViews::StopLog() {
    if (m_log.IsOpen()) {
        if (const std::optional<std::string> row = m_logRows.Flush()) {
            WriteLogRow(*row);
        }
    }
    m_log.Close();
    ShowLogState();
}

QString MonitorViews::LogPath() const {
    return m_log.IsOpen() ? QString::fromStdString(m_log.Path()) : QString();
}

void MonitorViews::PickLogFile() {
    const QString suggested =
        QDir(m_settings->LogFolder())
            .filePath(QStringLiteral("metermonitor-%1.csv")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"))));
    LogDialog dialog({suggested, m_settings->LogInterval()}, &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const LogRequest request = dialog.Request();
    // A bare name goes into the folder offered, not wherever the program was started.
    StartLog(QDir(QFileInfo(suggested).absolutePath()).filePath(request.path), request.seconds);
}

void MonitorViews::ShowLogState() {
    const bool logging = m_log.IsOpen();
    if (m_logStop != nullptr) {
        m_logStop->setEnabled(logging);
    }
    const int seconds = m_logRows.Seconds();
    m_strip->ShowLogFile(
        !logging       ? QString()
        : seconds == 0 ? QString::fromStdString(
                             CFormat(TrText(texts::kStripLogging).c_str(), m_log.Path().c_str()))
                       : QString::fromStdString(CFormat(TrText(texts::kStripLoggingEvery).c_str(),
                                                        seconds, m_log.Path().c_str())));
}

void MonitorViews::OpenReport() {
    const StoredReportFields fields = m_settings->ReportFields();
    const QString suggested =
        QDir(m_settings->SaveFolder())
            .filePath(
                QStringLiteral("metermonitor-report-%1.pdf")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    ReportDialog dialog(fields, m_startedMs, suggested, &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    WriteReport(dialog.Request());
}

bool MonitorViews::WriteReport(const ReportRequest& request) {
    const std::string path = request.path.toStdString();
    const std::optional<report::FileKind> kind = report::FileKindOfPath(path);
    if (!kind) {
        AfxMessageBox(&m_window, QString::fromStdString(
                                     CFormat(TrText(texts::kReportBadName).c_str(), path.c_str())));
        return false;
    }
    const WindowLineState state = m_state();
    const QDateTime now = QDateTime::currentDateTime();
    const StoredReportFields& f = request.fields;
    report::ReportFacts facts;
    facts.fields = {f.site.toStdString(),     f.panel.toStdString(),   f.tag.toStdString(),
                    f.maker.toStdString(),    f.model.toStdString(),   f.serial.toStdString(),
                    f.engineer.toStdString(), f.customer.toStdString()};
    facts.madeMs = now.toMSecsSinceEpoch();
    facts.offsetSeconds = now.offsetFromUtc();
    facts.port = state.port;
    facts.line = SettingsText(state.baud, state.parity);
    facts.address = state.address;
    facts.reading = m_lastReading;
    facts.readingMs = m_lastReadingMs;
    facts.noReading = texts::kReportNothingPolled;
    facts.checked = m_recentReadings.Median();
    facts.checkedReadings = static_cast<int>(m_recentReadings.Count());
    facts.wiringSettings = WiringSettingsOf(m_settings->WiringChoices());
    facts.sinceMs = request.sinceMs;
    const std::string journalPath = JournalPathOfEnvironment();
    report::JournalSince journal = report::ReadJournalSince(journalPath, request.sinceMs);
    facts.journalProblem = report::JournalProblemText(journal, journalPath,
                                                      FileErrorText(journal.error, TrText), TrText);
    facts.journal = std::move(journal.entries);
    facts.polls = m_status.Polls();
    facts.failedPolls = m_status.FailedPolls();

    // A certificate of a reading gets the day's next number, as meterctl's do.
    std::string numberProblem;
    if (facts.reading) {
        const std::string sequence = report::CertificateSequencePath(journalPath);
        const report::TakenNumbers taken = report::TakeCertificateNumbers(
            sequence, facts.fields.site, report::DayText(facts.madeMs, facts.offsetSeconds), 1);
        if (taken.error == 0) {
            facts.number = taken.numbers.front();
        } else {
            numberProblem = CFormat(TrText(texts::kReportNoNumber).c_str(), sequence.c_str(),
                                    FileErrorText(taken.error, TrText).c_str());
        }
    }

    const report::Document document = report::BuildReport(facts, TrText);
    if (const int error = report::WriteReport(document, path, *kind); error != 0) {
        AfxMessageBox(&m_window, QString::fromStdString(
                                     CFormat(TrText(texts::kSaveFailed).c_str(), path.c_str(),
                                             FileErrorText(error, TrText).c_str())));
        return false;
    }
    m_settings->SetReportFields(request.fields);
    const QString folder = QFileInfo(request.path).absolutePath();
    m_settings->SetSaveFolder(folder);
    std::string said = CFormat(TrText(texts::kReportWritten).c_str(),
                               QFileInfo(request.path).absoluteFilePath().toUtf8().constData());
    if (!numberProblem.empty()) {
        said += "\n\n" + numberProblem;
    }
    if (AfxMessageBoxOr(&m_window, QString::fromStdString(said), Tr(texts::kReportOpenFolder))) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
    return true;
}
