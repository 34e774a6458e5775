// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "core/JournalReader.h"

class QLabel;
class QTableWidget;
class WindowJournal;

// "调试记录": the journal of writes to meters, the window's and meterctl's, one row per
// write with its follow-up joined to it. Newest first: the write just made, and the poll
// that confirms it, show at the top without scrolling, however long the record grows.
// Read again when it is shown and whenever the window has appended a line.
class JournalWindow : public QDialog {
    Q_OBJECT
public:
    JournalWindow(WindowJournal& journal, QWidget* parent);

    const QTableWidget* Table() const { return m_table; }
    const QLabel* Summary() const { return m_summary; }
    // The contents shown, e.g. for a test that does not wait for the journal's thread.
    void Show(const JournalContents& contents);

    enum Column { Time, Program, Port, Address, Asked, Confirmed, Change, Columns };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Reload();

    WindowJournal& m_journal;
    QLabel* m_file;
    QLabel* m_summary;
    QTableWidget* m_table;
    bool m_placed = false;
};
