// SPDX-License-Identifier: GPL-3.0-or-later
// With English chosen, no Chinese is left anywhere the user can read: every window and
// dialog with its controls, tooltips and drop-down entries, every message box a command or a
// field can raise, the help, the port errors and the command line.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>

#include "app/CCommSettingsDlg.h"
#include "app/CMeterMonitorApp.h"
#include "monitor/MonitorViews.h"
#include "monitor/journal/JournalWindow.h"
#include "monitor/status/LinkStatusStrip.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficView.h"
#include "monitor/trend/TrendWindow.h"
#include "monitor/wiring/WiringDiagram.h"
#include "monitor/wiring/WiringWindow.h"
#include "sim/WiringFaults.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"
#include "words/PortWords.h"

namespace {

bool HasChinese(const QString& text) {
    static const QRegularExpression chinese(
        QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FE30}-\\x{FE4F}"
                       "\\x{FF00}-\\x{FFEF}]"));
    return text.contains(chinese);
}

// Every text of a window and its children, shown or hidden (a hidden control's text is
// rewritten all the same, and some are shown on demand).
class Walk {
public:
    void Text(const QString& where, const QString& text) {
        ++m_texts;
        if (HasChinese(text)) {
            m_chinese << where + QStringLiteral(": ") + text;
        }
    }

    void Window(const QString& name, QWidget* window) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        Text(name + QStringLiteral(" caption"), window->windowTitle());
        for (QWidget* w : widgets) {
            const QString where = name + u'/' + w->objectName() + u'(' +
                                  QString::fromLatin1(w->metaObject()->className()) + u')';
            Text(where + QStringLiteral(" tooltip"), w->toolTip());
            Text(where + QStringLiteral(" what's this"), w->whatsThis());
            Text(where + QStringLiteral(" status tip"), w->statusTip());
            if (auto* label = qobject_cast<QLabel*>(w)) {
                Text(where, label->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                Text(where, button->text());
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                Text(where, group->title());
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                Text(where, edit->text());
                Text(where + QStringLiteral(" placeholder"), edit->placeholderText());
            } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
                Text(where, multi->toPlainText());
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                Text(where, combo->currentText());
                for (int i = 0; i < combo->count(); ++i) {
                    Text(where + QStringLiteral(" entry"), combo->itemText(i));
                    Text(where + QStringLiteral(" entry tooltip"),
                         combo->itemData(i, Qt::ToolTipRole).toString());
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                Text(where, box->text());
                Text(where, box->informativeText());
            } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    if (QTableWidgetItem* header = table->horizontalHeaderItem(c)) {
                        Text(where + QStringLiteral(" heading"), header->text());
                    }
                    for (int r = 0; r < table->rowCount(); ++r) {
                        if (QTableWidgetItem* item = table->item(r, c)) {
                            Text(where + QStringLiteral(" cell"), item->text());
                        }
                    }
                }
            }
            for (QAction* action : w->actions()) {
                Text(where + QStringLiteral(" action"), action->text());
                Text(where + QStringLiteral(" action tooltip"), action->toolTip());
            }
        }
    }

    // A script step: walk the modal window, then answer it.
    ModalScript::Step Answering(const QString& name,
                                QMessageBox::StandardButton button = QMessageBox::Ok) {
        return [this, name, button](QWidget* w) {
            Window(name, w);
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->button(button)) {
                m_messages << box->text().section(u'\n', 0, 0);
                box->button(button)->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
            }
        };
    }

    // A script step for one of our dialogs: walk it, then close it as the answer says.
    ModalScript::Step Dialog(const QString& name, DialogAnswer answer = {.closeWith = IDCANCEL}) {
        return [this, name, answer](QWidget* w) {
            Window(name, w);
            Answer(answer)(w);
        };
    }

    int Texts() const { return m_texts; }
    // The first line of each message answered.
    const QStringList& Messages() const { return m_messages; }
    const QStringList& Chinese() const { return m_chinese; }

private:
    int m_texts = 0;
    QStringList m_chinese;
    QStringList m_messages;
};

}  // namespace

class LanguageWalkTest : public QObject {
    Q_OBJECT
private slots:
    void startUpDialog() {
        Walk walk;
        CCommSettingsDlg dlg;
        dlg.SetLastPort(PortChoice{0, "/dev/ttyUSB4", 19200, 2});
        dlg.OnInitDialog();
        dlg.FillPortList(
            {{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "ttyUSB0", "FT232R", 0, true},
             {"/dev/ttyACM0", "ttyACM0", "", 0, true},
             {"/dev/ttyS0", "ttyS0", "", 1, false}});
        walk.Window(QStringLiteral("dialog 130"), &dlg);
        QVERIFY2(walk.Chinese().isEmpty(), qPrintable(walk.Chinese().join(u'\n')));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Line settings"));
        auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_COMM_PORT));
        QCOMPARE(combo->itemText(0), QFileInfo::exists(QStringLiteral("/dev/ttyUSB4"))
                                         ? QStringLiteral("/dev/ttyUSB4 (last used)")
                                         : QStringLiteral("/dev/ttyUSB4 (last used, not found)"));
        QCOMPARE(combo->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("ttyUSB0 (USB adapter FT232R)"));
    }

    // The main window as polling leaves it, the dialogs of its commands and every message
    // their outcomes and questions bring.
    void mainWindowCommandsAndMessages() {
        Walk walk;
        CommandBench bench;
        bench.window.OnTimer(1);
        // Alarm bytes of a long reception: under-voltage and over-current somewhere.
        bench.window.m_statusBytes = AlarmBytes{0x64, 0x98};
        bench.window.DecodeAlarmStatus();
        bench.window.OnRunStop();
        walk.Window(QStringLiteral("main window"), &bench.window);
        QCOMPARE(bench.window.GetDlgItemText(IDC_RUN), QStringLiteral("Stop"));
        bench.window.OnRunStop();
        QCOMPARE(bench.window.GetDlgItemText(IDC_RUN), QStringLiteral("Run"));
        bench.window.ShowPortSummary(true);
        walk.Text(QStringLiteral("scan summary"), bench.window.GetDlgItemText(IDC_PORT_SUMMARY));

        ModalScript& s = bench.script;
        // With the meter: confirmed changes.
        s.Then(walk.Dialog(QStringLiteral("meter settings"), {}));
        s.Then(walk.Answering(QStringLiteral("meter settings set")));
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        s.Then(walk.Dialog(QStringLiteral("slave address")));
        bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        s.Then(walk.Answering(QStringLiteral("multiplier updated")));
        bench.Run(&CMeterMonitorDlg::OnRefreshUrg);
        s.Then(walk.Answering(QStringLiteral("accuracy question"), QMessageBox::Yes));
        bench.Run(&CMeterMonitorDlg::OnToggleAccuracy);
        s.Then(walk.Answering(QStringLiteral("energy question"), QMessageBox::No));
        bench.Run(&CMeterMonitorDlg::OnClearEnergy);
        s.Then(walk.Answering(QStringLiteral("factory question"), QMessageBox::Yes));
        s.Then(walk.Answering(QStringLiteral("factory done")));
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);

        s.Then(walk.Dialog(QStringLiteral("line settings"), {.clicks = {IDC_PARITY_ODD}}));
        s.Then(walk.Answering(QStringLiteral("parity changed")));
        s.Then(walk.Dialog(QStringLiteral("line settings"), {.clicks = {IDC_BAUD_19200}}));
        s.Then(walk.Answering(QStringLiteral("baud changed")));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        s.Then(walk.Dialog(QStringLiteral("local port only"), {}));
        bench.Run(&CMeterMonitorDlg::OnLocalPortSettings);

        // Without it: every failure.
        UseMeter(bench.backend, nullptr);
        s.Then(walk.Dialog(QStringLiteral("line settings"),
                           {.clicks = {IDC_BAUD_4800, IDC_PARITY_EVEN}}));
        s.Then(walk.Answering(QStringLiteral("baud failed")));
        s.Then(walk.Answering(QStringLiteral("parity failed")));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        s.Then(walk.Dialog(QStringLiteral("meter settings"), {}));
        s.Then(walk.Answering(QStringLiteral("PT failed")));
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        s.Then(walk.Dialog(QStringLiteral("slave address"), {}));
        s.Then(walk.Answering(QStringLiteral("address failed")));
        bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        s.Then(walk.Answering(QStringLiteral("multiplier failed")));
        bench.Run(&CMeterMonitorDlg::OnRefreshUrg);
        s.Then(walk.Answering(QStringLiteral("factory question"), QMessageBox::Yes));
        s.Then(walk.Answering(QStringLiteral("factory failed")));
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);

        // The field prompts and the help.
        s.Then(walk.Dialog(QStringLiteral("line settings"),
                           {.texts = {{IDC_COMM_PORT, QStringLiteral("abc")}}}));
        s.Then(walk.Answering(QStringLiteral("whole number prompt")));
        s.Then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        bench.SetAddressBox(QStringLiteral("300"));
        s.Then(walk.Answering(QStringLiteral("range prompt")));
        bench.window.UpdateData(true);
        s.Then(walk.Answering(QStringLiteral("help")));
        bench.window.OnHelp();

        QVERIFY(s.Done());
        QCOMPARE(walk.Messages(), (QStringList{
                                      "Meter parameters set",
                                      "Updated",
                                      "This sets the meter's accuracy class to Class 0.2.",
                                      "Clearing the energy erases the meter's four energy totals "
                                      "(import and export, active and reactive) for good; they "
                                      "cannot be restored.",
                                      "A factory reset rewrites the meter's settings: address 1, "
                                      "9600 baud, no parity, wiring 3-phase 4-wire (unbalanced), "
                                      "and clears the four energy totals, which cannot be "
                                      "restored.",
                                      "Meter reset to factory settings!",
                                      "Parity changed",
                                      "Baud rate changed",
                                      "Changing the baud rate failed",
                                      "Changing the parity failed",
                                      "Setting PT failed",
                                      "Changing the address failed",
                                      "Reading failed",
                                      "A factory reset rewrites the meter's settings: address 1, "
                                      "9600 baud, no parity, wiring 3-phase 4-wire (unbalanced), "
                                      "and clears the four energy totals, which cannot be "
                                      "restored.",
                                      "Factory reset of the meter failed!",
                                      "Please enter a whole number, or choose a serial port "
                                      "device.",
                                      "Please enter a whole number between 0 and 255.",
                                      "Korvex Intelligent Power Meter monitor 2.0.0",
                                  }));
        QVERIFY(walk.Texts() > 300);
        QVERIFY2(walk.Chinese().isEmpty(), qPrintable(walk.Chinese().join(u'\n')));
        QCOMPARE(s.Texts(), QStringList{});
    }

    // The views: every column title, cell and tip of the traffic view after a tick and a
    // late reply, the strip's texts, and the trend's names, each whole in its list.
    void viewsInEnglish() {
        Walk walk;
        MonitorBench bench;
        CMeterMonitorDlg& w = bench.window;
        bench.Open(1);
        w.Views().OpenTraffic();
        w.OnTimer(1);
        UseMeter(bench.backend, nullptr);
        bench.backend.ScriptReply(ReadReply(1, SystemData({})), 350);
        bench.backend.ScriptReply({});
        w.OnTimer(1);
        const TrafficModel& model = w.Views().Traffic()->Model();
        QVERIFY(model.rowCount() >= 12);
        for (int column = 0; column < model.columnCount(); ++column) {
            walk.Text(QStringLiteral("traffic title"),
                      model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
                    walk.Text(QStringLiteral("traffic line %1").arg(row),
                              model.index(row, column).data(role).toString());
                }
            }
        }
        walk.Window(QStringLiteral("traffic view"), w.Views().Traffic());
        w.Views().ScanStarted();
        walk.Window(QStringLiteral("status strip"), w.Views().Strip());
        w.Views().OpenTrend();
        walk.Window(QStringLiteral("trend"), w.Views().Trend());
        auto* pick = w.Views().Trend()->findChild<QListWidget*>(QStringLiteral("trendPick"));
        QVERIFY(pick != nullptr);
        for (int i = 0; i < pick->count(); ++i) {
            walk.Text(QStringLiteral("trend pick"), pick->item(i)->text());
        }
        QVERIFY2(pick->sizeHintForColumn(0) <= pick->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(pick->sizeHintForColumn(0))
                                .arg(pick->viewport()->width())));
    }

    // The wiring check window, before any reading and on sites whose faults bring every kind
    // of row: verdicts, advice with and without a suspect, the diagram's marks.
    void wiringWindow() {
        Walk walk;
        const struct {
            const char* mode;
            const char* fault;  // "" for none
        } sites[] = {
            {"3p4w-unbalanced", ""},
            {"3p4w-unbalanced", "ctreversed:B"},
            {"3p4w-unbalanced", "ctswap:AB"},
            {"3p4w-unbalanced", "vmissing:C"},
            {"3p4w-unbalanced", "vreversed:A"},
            {"3p4w-unbalanced", "ptlow"},
            {"3p4w-unbalanced", "lightload"},
            {"3p4w-unbalanced", "export"},
            {"3p3w-balanced", ""},
        };
        bool first = true;
        for (const auto& site : sites) {
            MonitorBench bench;
            bench.meter.SetRegister(meter::kSystemBlock + meter::kSysWiring,
                                    *meter::WiringCodeOfName(site.mode));
            WiringFaults faults;
            AddWiringFault(site.fault, &faults);
            bench.meter.SetWiringFaults(faults);
            bench.Open();
            bench.window.OnRunStop();
            bench.window.Views().OpenWiring();
            WiringWindow& view = *bench.window.Views().Wiring();
            const QString name =
                QStringLiteral("wiring window %1 %2")
                    .arg(QString::fromLatin1(site.mode), QString::fromLatin1(site.fault));
            if (first) {
                walk.Window(name + QStringLiteral(" waiting"), &view);
                first = false;
            }
            bench.window.OnTimer(1);
            walk.Window(name, &view);
            for (const std::string& text : view.Diagram()->Model().Texts()) {
                walk.Text(name + QStringLiteral(" diagram"), QString::fromStdString(text));
            }
            bench.window.OnRunStop();
        }
        QVERIFY(walk.Texts() > 300);
        QVERIFY2(walk.Chinese().isEmpty(), qPrintable(walk.Chinese().join(u'\n')));
    }

    // 调试记录 with a confirmed write and its poll, an unanswered one not confirmed by a
    // poll, a step of a sequence, every tip; and the strip's word when it cannot be written.
    void journalInEnglish() {
        Walk walk;
        // The commands walked before wrote to the same journal.
        QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") +
                      QStringLiteral("/metermonitor/journal.jsonl"));
        {
            CommandBench bench;
            bench.window.OnTimer(1);
            bench.window.Views().OpenJournal();
            JournalWindow& view = *bench.window.Views().JournalView();
            walk.Window(QStringLiteral("journal, empty"), &view);
            bench.script.AnswerBox(QMessageBox::Yes);
            bench.Run(&CMeterMonitorDlg::OnToggleAccuracy);
            bench.window.OnTimer(1);
            UseMeter(bench.backend, nullptr);
            bench.script.AnswerBox(QMessageBox::Yes);
            bench.Run(&CMeterMonitorDlg::OnClearEnergy);
            for (int i = 0; i < 3; ++i) {
                bench.window.OnTimer(1);
            }
            QCOMPARE(view.Table()->rowCount(), 5);
            walk.Window(QStringLiteral("journal"), &view);
            for (int r = 0; r < view.Table()->rowCount(); ++r) {
                walk.Text(QStringLiteral("journal tip"), view.Table()->item(r, 0)->toolTip());
            }
        }
        QTemporaryFile notAFolder;
        QVERIFY(notAFolder.open());
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", notAFolder.fileName().toLocal8Bit());
        {
            CommandBench bench;
            bench.script.AnswerBox(QMessageBox::Yes);
            bench.Run(&CMeterMonitorDlg::OnToggleAccuracy);
            walk.Window(QStringLiteral("status strip, journal failing"),
                        bench.window.Views().Strip());
        }
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(walk.Texts() > 40);
        QVERIFY2(walk.Chinese().isEmpty(), qPrintable(walk.Chinese().join(u'\n')));
    }

    void portErrors() {
        Walk walk;
        for (int kind = int(PortErrorKind::NoDevice); kind <= int(PortErrorKind::Other); ++kind) {
            for (const char* device : {"/dev/ttyUSB0", "3"}) {
                for (int sysErrno : {0, 5, 110}) {
                    const QString text = QString::fromStdString(PortErrorText(
                        {PortErrorKind(kind), device, sysErrno, "9600,N,8,2"}, TrText));
                    walk.Text(QStringLiteral("port error %1").arg(kind), text);
                    QVERIFY(text.contains(QString::fromLatin1(device)));
                }
            }
        }
        QVERIFY2(walk.Chinese().isEmpty(), qPrintable(walk.Chinese().join(u'\n')));
    }

    void commandLine() {
        Walk walk;
        const QList<QStringList> cases = {
            {"--help"},        {"--port", "COM3"}, {"--baud", "300"},
            {"--parity", "x"}, {"--lang", "fr"},   {"--bogus"},
        };
        for (const QStringList& args : cases) {
            StartOptions options;
            QString message;
            ParseCommandLine(QStringList{QStringLiteral("metermonitor")} + args, options, message);
            QVERIFY(!message.isEmpty());
            walk.Text(args.join(u' '), message);
        }
        QVERIFY2(walk.Chinese().isEmpty(), qPrintable(walk.Chinese().join(u'\n')));
    }
};

MM_QTEST_MAIN(LanguageWalkTest, Language::English)
#include "language_walk_test.moc"
