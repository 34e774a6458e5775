// SPDX-License-Identifier: GPL-3.0-or-later
// The window's journal on its own thread: each line is synced there, never on the window's
// thread, and a write is handed over without waiting for the disk; the lines keep their
// order and a failure is told back on the window's thread.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <future>
#include <thread>

#include "core/JournalReader.h"
#include "monitor/journal/WindowJournal.h"
#include "tests/support/QtTestMain.h"

namespace {

JournalWrite Write(const char* kind) {
    JournalWrite write;
    write.time = std::chrono::system_clock::now();
    write.kind = kind;
    write.frame = {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00};
    return write;
}

}  // namespace

class WindowJournalTest : public QObject {
    Q_OBJECT
private slots:
    void linesAreSyncedOnTheJournalsThread() {
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("j/journal.jsonl")).toStdString();
        const std::thread::id window = std::this_thread::get_id();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::vector<std::thread::id> syncedOn;
        bool waitedForTheWindow = false;
        {
            WindowJournal journal(LineWorker::Mode::Threaded, path, [&, released](int fd) {
                syncedOn.push_back(std::this_thread::get_id());
                // The first sync holds on until the write is handed
                // over: a journal that synced on the caller's thread
                // would time out here.
                if (syncedOn.size() == 1) {
                    waitedForTheWindow =
                        released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
                }
                return Journal::DataSync(fd);
            });
            QSignalSpy appended(&journal, &WindowJournal::Appended);
            journal.Wrote(Write("accuracy"));
            release.set_value();
            journal.Polled(meter::SettingsBlock{});
            QTRY_COMPARE_WITH_TIMEOUT(appended.size(), 2, 10000);
            QCOMPARE(appended[0][0].toInt(), 0);
            journal.Close();
        }
        QVERIFY(waitedForTheWindow);
        QCOMPARE(syncedOn.size(), std::size_t{2});
        for (const std::thread::id id : syncedOn) {
            QVERIFY(id != window);
        }
        const JournalContents contents = ReadJournal(path);
        QCOMPARE(contents.entries.size(), std::size_t{2});
        QVERIFY(!contents.entries[0].followUp);
        QVERIFY(contents.entries[1].followUp);
        QCOMPARE(contents.entries[1].follows, contents.entries[0].id);
        QVERIFY(contents.entries[1].confirmed);
    }

    // Closing writes what still waits and returns once it is on the disk.
    void closingWaitsForTheDisk() {
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("journal.jsonl")).toStdString();
        WindowJournal journal(LineWorker::Mode::Threaded, path);
        journal.Wrote(Write("pt"));
        journal.Wrote(Write("ct"));
        journal.Close();
        const JournalContents contents = ReadJournal(path);
        QCOMPARE(contents.entries.size(), std::size_t{4});
        QCOMPARE(contents.entries[2].follows, contents.entries[0].id);
        QCOMPARE(contents.entries[3].follows, contents.entries[1].id);
        QVERIFY(!contents.entries[3].confirmed);
        journal.Wrote(Write("wiring"));
        journal.Close();
        QCOMPARE(ReadJournal(path).entries.size(), std::size_t{4});
    }

    // Told on the window's thread, once per run of failures.
    void failureToldOnce() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        WindowJournal journal(LineWorker::Mode::Threaded,
                              (file.fileName() + QStringLiteral("/journal.jsonl")).toStdString());
        QSignalSpy appended(&journal, &WindowJournal::Appended);
        journal.Wrote(Write("pt"));
        journal.Wrote(Write("ct"));
        QTRY_COMPARE_WITH_TIMEOUT(appended.size(), 2, 10000);
        QCOMPARE(appended[0][0].toInt(), ENOTDIR);
        QCOMPARE(appended[0][1].toBool(), true);
        QCOMPARE(appended[1][1].toBool(), false);
    }
};

MM_QTEST_MAIN(WindowJournalTest, Language::Chinese)
#include "window_journal_test.moc"
