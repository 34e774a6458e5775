// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSocketNotifier;
class QWidget;

// SIGINT and SIGTERM end the program as its close boxes would: the box or dialog open on top
// is closed as by Escape, then the one beneath it, down to the main window, whose closing ends
// the piece on the line in hand and closes the port, the journal and the log. The handler
// only writes a byte to a pipe; the event loop reads it (the self-pipe). A second signal
// ends the process at once. While an object of this class lives, the default actions are
// replaced; they come back when it goes.
class StopSignals : public QObject {
    Q_OBJECT
public:
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A signal came: nothing more is to be opened.
    bool Asked() const { return m_asked; }

private:
    void Arrived();
    void CloseTop();

    QSocketNotifier* m_notifier = nullptr;
    QTimer m_closing;
    bool m_asked = false;
    // The windows already told to close: a window that waits for the line before it closes
    // is told once.
    QList<QPointer<QWidget>> m_told;
};
