// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of the window's writes, on the fake line and the virtual clock: each command's
// writes with the frames that went out and the settings block polled last, the follow-up
// the next poll brings or its absence after three ticks and at closing, a journal that
// cannot be written said once while the writes still go out, and the 调试记录 view.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>

#include "config/CMeterSettingsDlg.h"
#include "config/CSlaveAddressDlg.h"
#include "link/CFormat.h"
#include "monitor/MonitorViews.h"
#include "monitor/journal/JournalWindow.h"
#include "monitor/journal/WindowJournal.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

QString T(const char* text) {
    return QString::fromUtf8(text);
}

QString JournalFile() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/metermonitor/journal.jsonl");
}

// Each test starts with no journal.
void RemoveJournal() {
    QFile::remove(JournalFile());
}

QList<QByteArray> RawLines() {
    QFile file(JournalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();
    }
    return lines;
}

// The journal's lines as a JSON reader of our own does not see them.
QList<QJsonObject> JournalLines() {
    QList<QJsonObject> objects;
    for (const QByteArray& line : RawLines()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning("not a JSON object: %s", line.constData());
            return {};
        }
        objects << doc.object();
    }
    return objects;
}

QString Upper(const QString& hex) {
    return hex.toUpper();
}

// The bench with one poll shown, so that the window holds a settings block: the meter at
// PT 1, CT 1, wiring 0, accuracy class 0.5.
struct JournalBench : CommandBench {
    JournalBench() {
        window.OnTimer(1);
        backend.ClearSent();
    }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            window.OnTimer(1);
        }
        QCoreApplication::processEvents();
    }

    void ToggleAccuracy() {
        script.AnswerBox(QMessageBox::Yes);
        Run(&CMeterMonitorDlg::OnToggleAccuracy);
        QVERIFY(script.Done());
    }

    JournalWindow* OpenView() {
        window.findChild<QAction*>(QStringLiteral("actionJournal"))->trigger();
        QCoreApplication::processEvents();
        return window.Views().JournalView();
    }
};

// A command of the window that writes, with the answers to its dialogs and boxes.
struct Command {
    const char* name;
    void (CMeterMonitorDlg::*handler)();
    std::function<void(ModalScript&)> answers;
    QStringList kinds;  // the journal's kind of each write, in order
    QStringList values;
};

void Boxes(ModalScript& script, std::initializer_list<QMessageBox::StandardButton> buttons) {
    for (const QMessageBox::StandardButton button : buttons) {
        script.AnswerBox(button);
    }
}

std::vector<Command> WritingCommands() {
    return {
        {"meter settings",
         &CMeterMonitorDlg::OnMeterSettings,
         [](ModalScript& s) {
             s.Then(
                 Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
                         .clicks = {IDC_WIRING_0 + 3}}));
             Boxes(s, {QMessageBox::Ok});
         },
         {"pt", "ct", "wiring"},
         {"100", "5", "3"}},
        {"communication settings",
         &CMeterMonitorDlg::OnCommSettings,
         [](ModalScript& s) {
             s.Then(Answer({.clicks = {IDC_BAUD_19200, IDC_PARITY_EVEN}}));
             Boxes(s, {QMessageBox::Ok, QMessageBox::Ok});
         },
         {"baud", "parity"},
         {"19200", "even"}},
        {"address",
         &CMeterMonitorDlg::OnChangeSlaveAddr,
         [](ModalScript& s) {
             s.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("7")}}}));
         },
         {"address"},
         {"7"}},
        {"accuracy",
         &CMeterMonitorDlg::OnToggleAccuracy,
         [](ModalScript& s) { Boxes(s, {QMessageBox::Yes}); },
         {"accuracy"},
         {"0.2"}},
        {"clear energy",
         &CMeterMonitorDlg::OnClearEnergy,
         [](ModalScript& s) { Boxes(s, {QMessageBox::Yes}); },
         {"clear-energy", "clear-energy", "clear-energy", "clear-energy"},
         {"", "", "", ""}},
        {"factory initialisation", &CMeterMonitorDlg::OnFactoryInit,
         [](ModalScript& s) {
             Boxes(s, {QMessageBox::Yes, QMessageBox::Ok});
         },
         QStringList(9, QStringLiteral("factory-init")), QStringList(9, QString())},
    };
}

}  // namespace

class ConfigJournalTest : public QObject {
    Q_OBJECT
private slots:
    void init() { RemoveJournal(); }

    // Every command that writes leaves one line per frame it sent, the frame as it went out,
    // and sends nothing more for the record.
    void everyWriteIsJournaled() {
        for (const Command& command : WritingCommands()) {
            RemoveJournal();
            JournalBench bench;
            command.answers(bench.script);
            bench.Run(command.handler);
            QVERIFY2(bench.script.Done(), command.name);
            const QStringList sent = SentHex(bench.backend);
            const QList<QJsonObject> lines = JournalLines();
            QCOMPARE(lines.size(), sent.size());
            QCOMPARE(lines.size(), command.kinds.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QJsonObject& line = lines[i];
                const QString where = QStringLiteral("%1, write %2").arg(command.name).arg(i + 1);
                QVERIFY2(line[u"type"] == QStringLiteral("write"), qPrintable(where));
                QCOMPARE(line[u"program"].toString(), QStringLiteral("metermonitor"));
                QCOMPARE(line[u"kind"].toString(), command.kinds[i]);
                QCOMPARE(
                    line[u"value"].isNull() ? QString() : line[u"value"].toVariant().toString(),
                    command.values[i]);
                QCOMPARE(Upper(line[u"frame"].toString()), Upper(sent[i]));
                QCOMPARE(line[u"port"].toString(), QString::fromStdString(bench.backend.Device()));
                QCOMPARE(line[u"line"].toString(), QStringLiteral("9600,N,8,2"));
                QCOMPARE(line[u"address"].toInt(), 1);
                // Once the PT write is confirmed the window knows the meter holds 100.
                const int ptBefore = command.kinds[0] == QStringLiteral("pt") && i > 0 ? 100 : 1;
                QCOMPARE(line[u"before"].toObject()[u"pt"].toInt(), ptBefore);
                QVERIFY(line[u"after"].isNull());
                const QJsonObject sequence = line[u"sequence"].toObject();
                if (command.kinds.size() > 1 && command.kinds[0] == command.kinds[1]) {
                    QCOMPARE(sequence[u"step"].toInt(), int(i) + 1);
                    QCOMPARE(sequence[u"steps"].toInt(), int(command.kinds.size()));
                } else {
                    QVERIFY(line[u"sequence"].isNull());
                }
            }
        }
    }

    // Whether the meter confirmed, as far as each exchange tells: a searched reply, an echo
    // counted, or a reply the window does not read.
    void confirmationAsTheExchangeTells() {
        JournalBench bench;
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);
        QVERIFY(bench.script.Done());
        const QList<QJsonObject> lines = JournalLines();
        QCOMPARE(lines.size(), 9);
        // Steps 1, 7 and 8 are not collected; the others are counted, and the meter echoes.
        for (int i = 0; i < 9; ++i) {
            const bool collected = i != 0 && i != 6 && i != 7;
            QCOMPARE(lines[i][u"confirmed"].toBool(), collected);
            QCOMPARE(lines[i][u"reason"].toString(),
                     collected ? QString() : QStringLiteral("not_read"));
        }

        JournalBench silent;
        RemoveJournal();
        UseMeter(silent.backend, nullptr);
        silent.ToggleAccuracy();
        const QList<QJsonObject> unanswered = JournalLines();
        QCOMPARE(unanswered.size(), 1);
        QCOMPARE(unanswered[0][u"confirmed"].toBool(), false);
        QCOMPARE(unanswered[0][u"reason"].toString(), QStringLiteral("no_reply"));
    }

    // "before" is the settings block polled last with the writes confirmed since; the first
    // poll afterwards brings "after" in a follow-up line tied to each write.
    void followUpFromTheNextPoll() {
        JournalBench bench;
        bench.script.Then(
            Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
                    .clicks = {IDC_WIRING_0 + 3}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(JournalLines().size(), 3);
        QCOMPARE(bench.window.Views().Journal().Waiting(), 3);

        bench.Tick();
        const QList<QJsonObject> lines = JournalLines();
        QCOMPARE(lines.size(), 6);
        const int ptBefore[] = {1, 100, 100};
        const int ctBefore[] = {1, 1, 5};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject before = lines[i][u"before"].toObject();
            QCOMPARE(before[u"pt"].toInt(), ptBefore[i]);
            QCOMPARE(before[u"ct"].toInt(), ctBefore[i]);
            QCOMPARE(before[u"wiring"].toInt(), 0);
            const QJsonObject& followUp = lines[3 + i];
            QCOMPARE(followUp[u"type"].toString(), QStringLiteral("follow_up"));
            QCOMPARE(followUp[u"follows"].toString(), lines[i][u"id"].toString());
            QCOMPARE(followUp[u"confirmed_by_poll"].toBool(), true);
            const QJsonObject after = followUp[u"after"].toObject();
            QCOMPARE(after[u"pt"].toInt(), 100);
            QCOMPARE(after[u"ct"].toInt(), 5);
            QCOMPARE(after[u"wiring"].toInt(), 3);
        }
        QCOMPARE(bench.window.Views().Journal().Waiting(), 0);
        // The next write takes the block this poll brought as its "before".
        bench.ToggleAccuracy();
        QCOMPARE(JournalLines().back()[u"before"].toObject()[u"pt"].toInt(), 100);
        // Only the polls' own reads went out after the command: two per tick.
        bench.backend.ClearSent();
        bench.Tick(2);
        QCOMPARE(SentHex(bench.backend).size(), 4);
    }

    // Successive writes of one command: each "before" is the meter just before that write,
    // so it holds what the writes before it in the same command set, when the meter
    // confirmed them, and not what it did not confirm.
    void eachWriteSeesTheConfirmedWritesBeforeIt_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("fields");
        // One row per write: the before's fields named in `fields`, as text.
        QTest::addColumn<QList<QStringList>>("befores");
        QTest::newRow("PT, CT and wiring")
            << "meter settings" << QStringList{"pt", "ct", "wiring"}
            << QList<QStringList>{{"1", "1", "0"}, {"100", "1", "0"}, {"100", "5", "0"}};
        QTest::newRow("baud rate, then parity at the old line")
            << "communication settings" << QStringList{"baud", "parity"}
            << QList<QStringList>{{"9600", "none"}, {"19200", "none"}};
        QTest::newRow("baud rate unanswered, then parity")
            << "communication settings, baud lost" << QStringList{"baud", "parity"}
            << QList<QStringList>{{"9600", "none"}, {"9600", "none"}};
        QTest::newRow("accuracy, then address")
            << "accuracy then address" << QStringList{"accuracy_class", "address"}
            << QList<QStringList>{{"0.5", "1"}, {"0.2", "1"}};
    }

    void eachWriteSeesTheConfirmedWritesBeforeIt() {
        QFETCH(QString, how);
        QFETCH(QStringList, fields);
        QFETCH(QList<QStringList>, befores);
        JournalBench bench;
        if (how == QStringLiteral("meter settings")) {
            bench.script.Then(
                Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
                        .clicks = {IDC_WIRING_0 + 3}}));
            bench.script.AnswerBox();
            bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        } else if (how.startsWith(QStringLiteral("communication settings"))) {
            if (how.endsWith(QStringLiteral("baud lost"))) {
                bench.backend.ScriptReply({});
            }
            bench.script.Then(Answer({.clicks = {IDC_BAUD_19200, IDC_PARITY_EVEN}}));
            Boxes(bench.script, {QMessageBox::Ok, QMessageBox::Ok});
            bench.Run(&CMeterMonitorDlg::OnCommSettings);
        } else {
            bench.ToggleAccuracy();
            bench.script.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("7")}}}));
            bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        }
        QVERIFY(bench.script.Done());
        const QList<QJsonObject> lines = JournalLines();
        QCOMPARE(lines.size(), befores.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject before = lines[i][u"before"].toObject();
            QStringList got;
            for (const QString& field : fields) {
                got << before[field].toVariant().toString();
            }
            QCOMPARE(got, befores[i]);
        }
        // The next poll's block is what the next command's first write starts from.
        bench.Tick();
        bench.ToggleAccuracy();
        const QJsonObject next = JournalLines().back()[u"before"].toObject();
        QCOMPARE(next[u"pt"].toInt(), int{bench.meter.Pt()});
        QCOMPARE(next[u"ct"].toInt(), int{bench.meter.Ct()});
    }

    // No settings block within three ticks, or none before the window closes: the
    // follow-up says so, once.
    void notConfirmedByAPoll_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("meter silent for three ticks") << "silent";
        QTest::newRow("settings read unanswered, measurements answered") << "measurements only";
        QTest::newRow("window closed before a poll") << "closed";
        QTest::newRow("polling stopped, then the window closed") << "stopped";
    }

    void notConfirmedByAPoll() {
        QFETCH(QString, how);
        JournalBench bench;
        bench.ToggleAccuracy();
        QCOMPARE(JournalLines().size(), 1);
        if (how == QStringLiteral("silent")) {
            UseMeter(bench.backend, nullptr);
            bench.Tick(2);
            QCOMPARE(JournalLines().size(), 1);
            bench.Tick();
        } else if (how == QStringLiteral("measurements only")) {
            UseMeter(bench.backend, nullptr);
            for (int i = 0; i < 3; ++i) {
                bench.backend.ScriptReply({});
                bench.backend.ScriptReply(ReadReply(1, MeasurementData({2200})));
            }
            bench.Tick(3);
        } else if (how == QStringLiteral("stopped")) {
            // Stopped polling brings no tick: the write waits for the window's end.
            bench.window.KillTimer(1);
            QCoreApplication::processEvents();
            QCOMPARE(JournalLines().size(), 1);
            bench.window.DestroyWindow();
        } else {
            bench.window.DestroyWindow();
        }
        QList<QJsonObject> lines = JournalLines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1][u"follows"].toString(), lines[0][u"id"].toString());
        QCOMPARE(lines[1][u"confirmed_by_poll"].toBool(), false);
        QVERIFY(lines[1][u"after"].isNull());
        // Said once: later polls and the window's end add nothing.
        UseMeter(bench.backend, &bench.meter);
        if (how != QStringLiteral("closed") && how != QStringLiteral("stopped")) {
            bench.Tick(2);
        }
        bench.window.DestroyWindow();
        QCOMPARE(JournalLines().size(), 2);
    }

    // XDG_DATA_HOME names a file: no line can be written. The strip says so once, no box
    // stands in the way, and every write still goes out and takes.
    void journalThatCannotBeWritten() {
        QTemporaryFile notAFolder;
        QVERIFY(notAFolder.open());
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", notAFolder.fileName().toLocal8Bit());
        {
            JournalBench bench;
            QSignalSpy appended(&bench.window.Views().Journal(), &WindowJournal::Appended);
            auto* message = bench.window.findChild<QLabel*>(QStringLiteral("statusJournal"));
            QVERIFY(message != nullptr);
            QVERIFY(message->isHidden());
            bench.ToggleAccuracy();
            QCOMPARE(bench.meter.Accuracy(), std::uint8_t{1});
            bench.Tick();
            bench.ToggleAccuracy();
            QCOMPARE(bench.meter.Accuracy(), std::uint8_t{0});
            bench.Tick();
            const QStringList sent = SentHex(bench.backend);
            QCOMPARE(sent.size(), 1 + 2 + 1 + 2);
            QCOMPARE(sent[0], HexWithCrc("01 06 00 22 00 01"));
            QCOMPARE(sent[3], HexWithCrc("01 06 00 22 00 00"));
            // The two questions and no box of the journal's.
            QCOMPARE(bench.script.Texts().size(), 2);
            // Two writes and their two follow-ups, all refused; told on the first only.
            QCOMPARE(appended.size(), 4);
            int told = 0;
            for (const QList<QVariant>& signal : appended) {
                QCOMPARE(signal[0].toInt(), ENOTDIR);
                told += signal[1].toBool() ? 1 : 0;
            }
            QCOMPARE(told, 1);
            QVERIFY(!message->isHidden());
            QCOMPARE(message->text(), QString::fromStdString(CFormat(texts::kJournalWriteFailed,
                                                                     texts::kFileNoFolder)));
            QCOMPARE(message->toolTip(),
                     QString::fromStdString(CFormat(
                         texts::kJournalWriteFailedTip,
                         (notAFolder.fileName() + QStringLiteral("/metermonitor/journal.jsonl"))
                             .toStdString()
                             .c_str(),
                         texts::kFileNoFolder)));
        }
        qputenv("XDG_DATA_HOME", saved);
    }

    // 调试记录: empty at first, a row per write newest first, its follow-up joined to it,
    // read again whenever the window writes.
    void viewListsTheWrites() {
        JournalBench bench;
        JournalWindow* view = bench.OpenView();
        QVERIFY(view != nullptr);
        QVERIFY(view->isVisible());
        QCOMPARE(view->Summary()->text(), T(texts::kJournalEmpty));
        QCOMPARE(view->Table()->rowCount(), 0);

        bench.ToggleAccuracy();
        const QTableWidget* table = view->Table();
        QCOMPARE(table->rowCount(), 1);
        const auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
        QCOMPARE(cell(0, JournalWindow::Program), QStringLiteral("metermonitor"));
        QCOMPARE(cell(0, JournalWindow::Address), QStringLiteral("1"));
        QCOMPARE(cell(0, JournalWindow::Asked), QStringLiteral("精度 0.2级"));
        QCOMPARE(cell(0, JournalWindow::Confirmed), QStringLiteral("已确认"));
        QCOMPARE(cell(0, JournalWindow::Change), T(texts::kJournalNoPollYet));
        QVERIFY(cell(0, JournalWindow::Port).endsWith(QStringLiteral("9600,N,8,2")));

        bench.Tick();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(cell(0, JournalWindow::Change), QStringLiteral("精度 0.5级 → 0.2级"));

        UseMeter(bench.backend, nullptr);
        bench.script.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("7")}}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        QVERIFY(bench.script.Done());
        bench.Tick(3);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(cell(0, JournalWindow::Asked), QStringLiteral("通讯地址 7"));
        QCOMPARE(cell(0, JournalWindow::Confirmed), QStringLiteral("无应答"));
        QCOMPARE(cell(0, JournalWindow::Change), T(texts::kJournalNotConfirmedByPoll));
        QCOMPARE(cell(1, JournalWindow::Asked), QStringLiteral("精度 0.2级"));
        QVERIFY(table->item(1, JournalWindow::Time)
                    ->toolTip()
                    .contains(HexWithCrc("01 06 00 22 00 01")));
    }

    // Lines of meterctl are listed beside the window's; a torn line, another program's line
    // and a follow-up of a write not in the file are left out and counted.
    void viewReadsMeterctlAndSkipsWhatIsNotAJournalLine() {
        QDir().mkpath(QFileInfo(JournalFile()).path());
        QFile file(JournalFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A line as meterctl writes it, a torn one, another program's, and a follow-up of a
        // write the file does not hold.
        const QJsonObject meterctl{
            {"type", "write"},
            {"id", "a-1"},
            {"time", "2024-05-01T14:03:27.125+08:00"},
            {"program", "meterctl"},
            {"port", "/dev/ttyUSB0"},
            {"line", "9600,E,8,1"},
            {"address", 17},
            {"kind", "parity"},
            {"value", "even"},
            {"sequence", QJsonValue::Null},
            {"frame", "11 06 00 2D 00 02 5A 91"},
            {"confirmed", true},
            {"reason", ""},
            {"exception_code", QJsonValue::Null},
            {"before", QJsonObject{{"address", 17}, {"parity", "none"}}},
            {"after", QJsonObject{{"address", 17}, {"parity", "even"}}},
        };
        const QJsonObject orphan{
            {"type", "follow_up"},       {"id", "b-2"},
            {"follows", "b-1"},          {"time", "2024-05-01T14:06:00.000+08:00"},
            {"program", "metermonitor"}, {"confirmed_by_poll", false},
            {"after", QJsonValue::Null},
        };
        const QByteArray whole = QJsonDocument(meterctl).toJson(QJsonDocument::Compact);
        file.write(whole + '\n');
        file.write(whole.left(whole.size() / 2) + '\n');
        file.write(QByteArrayLiteral("{\"hello\": \"world\"}\n"));
        file.write(QJsonDocument(orphan).toJson(QJsonDocument::Compact) + '\n');
        file.close();
        JournalBench bench;
        JournalWindow* view = bench.OpenView();
        const QTableWidget* table = view->Table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, JournalWindow::Time)->text(),
                 QStringLiteral("2024-05-01 14:03:27"));
        QCOMPARE(table->item(0, JournalWindow::Program)->text(), QStringLiteral("meterctl"));
        QCOMPARE(table->item(0, JournalWindow::Port)->text(),
                 QStringLiteral("/dev/ttyUSB0  9600,E,8,1"));
        QCOMPARE(table->item(0, JournalWindow::Address)->text(), QStringLiteral("17"));
        QCOMPARE(table->item(0, JournalWindow::Asked)->text(), QStringLiteral("校验位 偶校验"));
        QCOMPARE(table->item(0, JournalWindow::Change)->text(),
                 QStringLiteral("校验位 无校验 → 偶校验"));
        QVERIFY(view->Summary()->text().contains(
            QString::fromStdString(CFormat(texts::kJournalLeftOut, 3))));
    }
};

MM_QTEST_MAIN(ConfigJournalTest, Language::Chinese)
#include "config_journal_test.moc"
